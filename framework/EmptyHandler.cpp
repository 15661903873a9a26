/*
 * Gives a table slot a callable target that leaves its argument untouched.
 */
#include "framework/EmptyHandler.h"

namespace Tarn {

void emptyHandler(Graphics& graphics) {
    (void)graphics;
}

} // namespace Tarn
