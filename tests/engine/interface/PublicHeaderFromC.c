/* The engine's public header must compile as plain C and link from C. */
#include "engine/interface/NyEngine.h"

int publicHeaderFromC(void)
{
    NyLibrary *library = NyInit();
    NyImage record = {4, 2, 16, NyFormatRgba8, 0};
    NyMaskRect rect = {1, 1, {2, 1, 2, NyFormatStatus, 0}};
    NyStatus status;
    (void)record;
    (void)rect;
    if (!library)
        return -1;
    status = NyFinish(library);
    return status;
}
