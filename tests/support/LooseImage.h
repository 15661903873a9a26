#pragma once

#include "framework/Image.h"

#include <memory>
#include <string>

namespace zeltest {

// The picture of a file path (without its extension) outside every group, loaded by a loader of
// the test's own over the environment's device: for a test that hands a game object a picture
// the manifests do not name. Null when it does not load.
std::shared_ptr<Tarn::Image> looseImage(const std::string& path);

} // namespace zeltest
