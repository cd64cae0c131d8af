/*
 * Gives each step a readable name and hands reached steps to one process-wide hook; an exception
 * thrown by the hook passes through Reached into the operation.
 */
#include "OperationSteps.h"

namespace backupset {

namespace {
// A local static is built on first use, so it is ready even for a call made during static
// initialization.
std::function<void(TStep)>& Hook()
{
    static std::function<void(TStep)> hook;
    return hook;
}
} // namespace

const char* StepName(TStep step)
{
    switch (step) {
    case TStep::SetDescriptorWritten: return "new descriptor written";
    case TStep::SetTableCompressed: return "table compressed";
    case TStep::SetIndexCompressed: return "index compressed";
    case TStep::SetMarkerWritten: return "set marker written";
    case TStep::SetTableRenamed: return "compressed table renamed";
    case TStep::SetIndexRenamed: return "compressed index renamed";
    case TStep::SetDescriptorRenamed: return "descriptor renamed";
    case TStep::SetMarkerRemoved: return "set marker removed";
    case TStep::RestoreTableDecompressed: return "table decompressed";
    case TStep::RestoreIndexDecompressed: return "index decompressed";
    }
    return "?";
}

void SetFaultHook(std::function<void(TStep)> hook)
{
    Hook() = std::move(hook);
}

void Reached(TStep step)
{
    // Calling an empty std::function would throw, so without a hook a step does nothing.
    if (Hook())
        Hook()(step);
}

} // namespace backupset
