/*
 * Merges changed rectangles into one bounding rectangle, skipping empty ones, and hands it out
 * through take(), which resets the domain to null.
 */
#include "engine/interface/DirtyDomain.h"

namespace classification {

void DirtyDomain::add(const Rect &r)
{
    if (tessel::utility::isEmpty(r))
        return;
    if (!set_) {
        rect_ = r;
        set_ = true;
        return;
    }
    tessel::utility::uniteWith(rect_, r);
}

DirtyDomain::Rect DirtyDomain::take()
{
    const Rect taken = set_ ? rect_ : tessel::utility::emptyRect();
    set_ = false;
    rect_ = tessel::utility::emptyRect();
    return taken;
}

} // namespace classification
