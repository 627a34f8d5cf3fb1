#pragma once

/// The signature part of every object a handle designates: -5 while the object lives, 0 once its
/// destructor has run.
struct NySigned
{
    static constexpr int liveSignature = -5;

    NySigned() = default;
    NySigned(const NySigned &) = default;
    NySigned &operator=(const NySigned &) = default;
    ~NySigned() { signature = 0; }

    bool isLive() const { return signature == liveSignature; }

    int signature = liveSignature;
};
