#pragma once

// The name each world is filed under in the registry ("menu", "freeFall", ...); empty for an
// index that holds no world.
const char* worldRegistryName(int index);
