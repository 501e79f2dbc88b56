#pragma once
// How a resource list's sprite entries become sprites: by class name, with the entry's
// attributes as "name=value" lines.

#include <memory>
#include <string>
#include <vector>

class AbstractSprite;

class AbstractSpriteFactory {
 public:
  virtual ~AbstractSpriteFactory() = default;
  virtual std::unique_ptr<AbstractSprite> CreateSprite(const std::string& name,
                                                       const std::string& typeName,
                                                       const std::vector<std::string>& attributes) = 0;
};
