#pragma once

#include <QString>

class QWidget;

/// The problem-report check, run once per start after the main window has opened its image.
///
/// An outside crash reporter leaves reports ("*.dmp", each possibly with a companion of the same
/// base name and ".txt") in the per-user cache folder "Corvel3", beside the log folder. When there
/// are any, the first (in directory order) and its companion move into the sub-folder "Event",
/// which is emptied first; every further report is deleted (their companions stay). The user is
/// then told, in a modal box parented by `parent`, which folder holds the report and where to send
/// it. No reports: no box, no change.
///
/// When "Event" can neither be found nor made, nothing is moved or deleted and the box names the
/// report folder itself, so no report is lost. GUI thread only.
void checkProblemReports(QWidget *parent);

/// The report folder: the per-user cache folder + "/Corvel3".
QString problemReportFolder();
