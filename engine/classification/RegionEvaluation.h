#pragma once

#include "engine/interface/ArrayUtility.h"

namespace classification {

/// Turns fresh watershed labels into regions: labels 1 and up are regions, 0 marks boundary
/// pixels. Labels that no 4-neighbour shares are dropped, boundary pixels join the region most
/// frequent among their neighbours (or become -1 beside other boundary pixels), the regions grow
/// into the -1 pixels (growIntoUnassigned), and the 4-connected components are renumbered
/// 0 .. count - 1 in the raster order of their first pixel. Since the domain is one 4-connected
/// rectangle, the growth reaches every -1 pixel as soon as one label is kept, that is as soon as
/// two 4-neighbours inside the domain share a label of 1 or more; so unassigned pixels never run
/// between regions, however fine the watershed labels are. Only where no label is kept (every
/// pixel's label differs from those of its 4-neighbours inside the domain, or is 0) does no region
/// reach them: then every pixel of the domain stays unassigned, and the whole domain becomes the
/// one region 0.
///
/// `labels` covers `domain` grown by at least one pixel; its elements outside the domain end as -1.
/// `labelCount` bounds the labels inside the domain. Returns the region count. The shared-label
/// pass and the component labelling run in bands of rows on the worker pool; the result does not
/// depend on the number of threads. Call it from one thread; throws std::bad_alloc when memory
/// runs out.
int evaluateRegions(tessel::utility::IntArray &labels, const tessel::utility::Rect &domain,
                    int labelCount);

/// Lets the regions (labels 1 and up) of `labels` over `domain` grow breadth-first into the
/// unassigned pixels (-1): ring by ring, every -1 pixel 4-connected to a region takes the label
/// most frequent among its edge neighbours labelled in an earlier ring (ties to the label that
/// reached the count first in the order up, left, right, down). -1 pixels that no region reaches
/// stay -1; other values do not change. `labels` covers `domain` grown by at least one pixel; its
/// elements outside the domain end as -2. The first ring is searched in bands of rows on the
/// worker pool, the rings after it on the calling thread; the result does not depend on the
/// number of threads. Call it from one thread; throws std::bad_alloc when memory runs out.
void growIntoUnassigned(tessel::utility::IntArray &labels, const tessel::utility::Rect &domain);

/// Gives each boundary pixel (label 0) of `labels` over `domain` the label most frequent among its
/// edge neighbours, then its diagonal ones (ties to the label that reached the count first, in the
/// order up, left, right, down, then the diagonals), or -1 where an edge neighbour is boundary or
/// outside. Labels must lie below `labelCount`.
void fillUnlabelled(tessel::utility::IntArray &labels, const tessel::utility::Rect &domain,
                    int labelCount);

} // namespace classification
