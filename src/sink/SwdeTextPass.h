// The output sink's pass over the text it stores: the Windows-1250 letters converted to ISO-8859-2, each
// line end stored as the file's (CR LF or LF), and the bytes the checksum covers (all but CR and LF)
// gathered apart. One function per job, a scalar reference and vector tiers that tests can force.
#pragma once

#include "sink/LayerSink.h"

#include <cstddef>

namespace swde20 {

/// The tiers of the text pass; every tier gives the same bytes as the scalar one.
enum class SwdeTextTier { Scalar, Sse2, Avx2 };

/// The best tier the processor runs.
SwdeTextTier SwdeBestTextTier();
/// True when the processor runs `tier`.
bool SwdeHasTextTier(SwdeTextTier tier);

struct SwdeStoredText {
    size_t stored = 0;   ///< bytes written to `out`
    size_t kept = 0;     ///< bytes written to `kept`
    bool bareLf = false; ///< an LF was stored without a CR before it
};

/// Converts `text` to ISO-8859-2 in place, writes it to `out` with a CR before every LF when `crLf`, and
/// its bytes but CR and LF to `kept`. `out` must have room for 2 * length + 32 bytes and `kept` for
/// length + 32 (blocks are written whole). A `padded` text is readable for 31 bytes past its end.
SwdeStoredText SwdeStoreText(SwdeTextTier tier, char* text, size_t length, bool crLf, char* out, char* kept,
                             bool padded);

} // namespace swde20
