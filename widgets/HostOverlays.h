#pragma once
// The host's frame-rate label and software cursor as the widget layer draws them.

// Registers the host's overlay makers (sprites/y_Impl): the frame-rate label is a glowing
// label, left-aligned, 100 x 20, font size 11, white text at alpha 200, glow ARGB
// FFFFAAAA from alpha 220 inside to 160 outside; the cursor is a bitmap sprite that owns
// its picture. Neither takes input. Hosts made afterwards use them.
void RegisterHostOverlayMakers();
