#pragma once

// The three target pixel formats of mask generation and what differs between them.

namespace classification {

enum class MaskFormat {
    Rgba8, ///< 8-bit samples, full scale 255 (engine format 1)
    Rgba16, ///< 16-bit samples, full scale 65535 (engine format 2)
    Rgba15 ///< 16-bit samples, full scale 32768 (engine format 3)
};

template<MaskFormat Format> struct MaskFormatTraits;

template<> struct MaskFormatTraits<MaskFormat::Rgba8>
{
    using Sample = unsigned char;
    static constexpr int fullScale = 255;
    /// (1 - alpha share) times this, truncated, is a blend pixel's alpha.
    static constexpr float alphaFactor = 255.99f;
    /// Working-image samples are used as they are.
    static constexpr bool widensModelImage = false;
    static constexpr double wideningFactor = 1.0;
};

template<> struct MaskFormatTraits<MaskFormat::Rgba16>
{
    using Sample = unsigned short;
    static constexpr int fullScale = 65535;
    static constexpr float alphaFactor = 65535.988f;
    /// 8-bit working samples become 16-bit by this factor (255 -> 65535).
    static constexpr bool widensModelImage = true;
    static constexpr double wideningFactor = 257.0;
};

template<> struct MaskFormatTraits<MaskFormat::Rgba15>
{
    using Sample = unsigned short;
    static constexpr int fullScale = 32768;
    static constexpr float alphaFactor = 32768.988f;
    /// The float nearest to 32768 / 255 (255 -> 32768).
    static constexpr bool widensModelImage = true;
    static constexpr double wideningFactor = 128.50196838378906;
};

} // namespace classification
