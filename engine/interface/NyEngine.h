/*
 * The segmentation engine's public interface.
 *
 * A flat set of C functions over opaque handles: one library handle (NyInit), session handles
 * (NyBeginSession) and status-image handles (NyNewStatusImage). Creation calls return a handle or
 * null; every other call returns an NyStatus code. No exception ever leaves an entry point.
 *
 * Threads: the entry points are not safe for concurrent use on one library; the host runs one call
 * at a time. NyScaleImage touches no library state.
 *
 * Coordinates: sessions index pixels (row, column) = (y, x); the records below use x and y.
 */
#ifndef NYENGINE_H
#define NYENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes returned by the entry points. */
typedef int NyStatus;
enum {
    NyOk = 0,
    NyErrFormat = 1,            /* NyScaleImage: an image whose format is not 1 */
    NyErrCancelled = 2,         /* the progress callback asked to cancel; the operation was rolled back */
    NyErrOutOfMemory = 3,       /* memory ran out; the operation was rolled back */
    NyErrException = 4,         /* any other failure; the library is now failed */
    NyErrLibraryFailed = 5,     /* the library was already failed; nothing was done */
    NyErrNullSession = 6,       /* the session handle is null, stale or not a session */
    NyErrBadSignature = 7,      /* the library handle (or the session's library) is not a live library */
    NyErrOutOfMemoryFatal = 8,  /* memory ran out where no rollback is possible; the library is failed */
    NyErrBadImage = 9,          /* the status-image handle is null, stale, or does not fit the session */
    NyErrNotAnalysis = 10,      /* the operation needs a completed NyAnalyseImage */
    NyErrArgument = 11          /* an argument is outside its range; nothing was done */
};

/* Pixel formats of NyImage records. */
typedef int NyPixelFormat;
enum {
    NyFormatStatus = 0,  /* one status byte per pixel (NyPixelStatus) */
    NyFormatRgba8 = 1,   /* 8-bit RGBA, 4 bytes per pixel, alpha in the fourth byte, opaque 255 */
    NyFormatRgba16 = 2,  /* 16-bit RGBA, 8 bytes per pixel, opaque 65535 */
    NyFormatRgba15 = 3   /* 16-bit RGBA with full scale 32768, 8 bytes per pixel, opaque 32768 */
};

/* Status byte values: one class in the low four bits plus flags. */
typedef unsigned char NyPixelStatus;
enum {
    NyStatusOutside = 0x00,
    NyStatusUnassigned = 0x01,
    NyStatusKeep = 0x02,
    NyStatusDelete = 0x04,
    NyStatusBlend = 0x08,
    NyStatusForcedEdge = 0x10,
    NyStatusProtected = 0x20
};

/* Caller pixels, and the public part of a status image. Stride is in bytes from row to row. */
typedef struct NyImage {
    int width;
    int height;
    int stride;
    int format;
    void *pixels;
} NyImage;

/* A rectangle in session coordinates with an optional one-byte-per-pixel mask (pixels may be
 * null: then the record stands for the bare rectangle x, y, width, height). */
typedef struct NyMaskRect {
    int x;
    int y;
    NyImage mask;
} NyMaskRect;

/* One tuning variable as the host sees it; the strings stay valid until the next call. */
typedef struct NyVariable {
    float normalised; /* 0..1 */
    const char *name;
    const char *text; /* value text, with "*" appended when changed since the last analysis */
} NyVariable;

/* One region outline: count points, each x then y, in session pixels. */
typedef struct NyOutline {
    float *points;
    int count;
    float reserved; /* always 0.0 */
} NyOutline;

/* The public session record, read by the host after each call. */
typedef struct NySession {
    int originX;
    int originY;
    int width;
    int height;
    int dirtyX; /* what the last call changed; all four 0 when nothing */
    int dirtyY;
    int dirtyWidth;
    int dirtyHeight;
    float tolerance;
    int inFocusEdgeWidth;
    unsigned char edgeContrast;
    unsigned char textureFilter;
    NyVariable *variables;
    int variableCount;
    int analysed; /* 1 once an analysis has completed */
    NyOutline *outlines;
    int outlineCount;
} NySession;

/* The four analysis parameters the host sets. */
typedef struct NyAnalysisParameters {
    float tolerance;            /* 0..1 */
    int edgeWidth;              /* in-focus edge width, pixels */
    unsigned char edgeContrast; /* 0 low, 1 medium, 2 high */
    unsigned char textureFilter; /* 0 fine, 1 medium, 2 coarse */
} NyAnalysisParameters;

/* Progress: percent 0..100 and the user value (always 0); answer 2 to cancel, anything else to go
 * on. Called on the engine's calling thread or, during parts of the analysis and of mask
 * generation, on a worker thread (never two calls at once). */
typedef int (*NyProgressCallback)(unsigned char percent, int user);

typedef struct NyLibrary NyLibrary;

/* Library. NyInit returns null only when it could not be built. */
NyLibrary *NyInit(void);
NyStatus NyFinish(NyLibrary *library);

/* Status images, made from the alpha of the caller's pixels (format 1, 2 or 3; any other format
 * gives an image of all 1). Owned by the library until NyFinish. */
NyImage *NyNewStatusImage(NyLibrary *library, NyImage pixels);
NyStatus NyDeleteStatusImage(NyImage *image);

/* Sessions over an 8-bit RGBA working image that the caller keeps alive until NyEndSession. */
NySession *NyBeginSession(NyLibrary *library, NyImage image);
NyStatus NyEndSession(NySession *session);

/* Analysis. */
NyStatus NySetAnalysisParameters(NySession *session, NyAnalysisParameters parameters);
NyStatus NyAnalyseImage(NySession *session, NyProgressCallback progress);

/* Status edits. */
NyStatus NySelect(NySession *session, int scope, NyImage *image, const NyMaskRect *mask, int to,
                  unsigned char from, float strength, NyProgressCallback progress);
NyStatus NySetStatus(NySession *session, NyImage *image, const NyMaskRect *source);
NyStatus NyDespeckleSelection(NySession *session, NyImage *image, unsigned char size);
NyStatus NyAutoFill(NySession *session, NyImage *image, const NyMaskRect *area, int mode,
                    float blendWidth);
NyStatus NyAutoComplexAlt(NySession *session, NyImage *image, float blendWidth,
                          NyProgressCallback progress);

/* Undo. */
NyStatus NyBeginUndoStep(NySession *session);
NyStatus NyUndo(NySession *session);
NyStatus NyRedo(NySession *session);
NyStatus NyNumAvailableUndo(NySession *session, int *count);
NyStatus NyNumAvailableRedo(NySession *session, int *count);
NyStatus NyClearUndoRedo(NySession *session);

/* Mask generation into a full-resolution target from a same-sized source. */
NyStatus NyGenerateMask(NySession *session, const NyMaskRect *rect, NyImage target, NyImage source,
                        NyImage *image, const void *forcedEdges, int forcedEdgeCount,
                        float autoBlendWidth, float blendValue, const void *patches,
                        int patchCount);

/* Reduction of a full-resolution 8-bit RGBA image to a working image by per-channel medians over
 * blocks of 2, 4 or 8 pixels per side (1: a copy). The factor is the larger of ceil(source height
 * / target height) and ceil(source width / target width), with 3 taken as 4 and 7 as 8; the
 * target must be ceil(source size / factor) in both directions. Answers 0 on success; 1 when
 * either format is not 1; 4, with the target unwritten, for an unusable record (null pixels,
 * sizes not positive, a stride below 4 * width or not a multiple of 4), a size ratio of 5, 6 or
 * above 8, a target of another size than required, or a source smaller than the factor. Touches
 * no library and reports no progress; any thread may call it. */
NyStatus NyScaleImage(NyImage target, NyImage source);

#ifdef __cplusplus
}
#endif

#endif /* NYENGINE_H */
