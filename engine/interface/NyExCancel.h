#pragma once

/// Thrown when the host's progress callback asks to cancel, and by worker pools after joining when
/// one of their workers saw a cancel. The entry points turn it into NyErrCancelled and a rollback.
struct NyExCancel
{
};
