/*
 * Supplies defaults for every queue command: no details, a prepare that succeeds, empty finish and
 * discard, cancellable, and a document change without an undo-stack change.
 */
#include "model/NymaskCommand.h"

NymaskCommand::NymaskCommand(GmModel *model, const QString &statusText)
    : model_(model), statusText_(statusText)
{
}

NymaskCommand::~NymaskCommand() = default;

QString NymaskCommand::statusText() const
{
    return statusText_;
}

QString NymaskCommand::details() const
{
    return QString();
}

// Answering true lets the queue go straight on to execute().
bool NymaskCommand::prepare()
{
    return true;
}

void NymaskCommand::finish() { }

void NymaskCommand::discard() { }

bool NymaskCommand::isCancellable() const
{
    return true;
}

bool NymaskCommand::changesDocument() const
{
    return true;
}

bool NymaskCommand::changesUndoStack() const
{
    return false;
}
