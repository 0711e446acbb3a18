/*
 * The release that drops the last reference destroys the object, so its caller must not use it
 * afterwards.
 */
#include "gui/skins/reference_counted.h"

void ReferenceCounted::Release() {
    if (--refs_ <= 0) delete this;
}
