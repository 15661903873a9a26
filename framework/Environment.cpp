/*
 * Holds the base part of start-up and shutdown: init keeps only the game pointer, which destroy
 * clears without deleting the game.
 */
#include "framework/Environment.h"

namespace Tarn {

void Environment::init(Game* gameObject, int width, int height, bool fullscreen,
                       const std::string& caption, const WideString& persistenceFile,
                       const char* cipherKey) {
    (void)width, (void)height, (void)fullscreen, (void)caption, (void)persistenceFile;
    (void)cipherKey;
    game = gameObject;
}

void Environment::destroy() {
    game = nullptr;
}

} // namespace Tarn
