#pragma once
// Random numbers for ids and cache-defeating request numbers; not for keys.

// A uniform integer from 0 to n - 1 (0 when n is not above 0). Safe from any thread.
int RandomInt(int n);
