/*
 * Decodes UTF-8 in one forward pass: the lead byte gives the expected length, continuation bytes
 * add six bits each, and the finished value is checked before it is kept.
 */
#include "platform/render/ui/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Lead {
    int length;         ///< bytes in the sequence, 0 for a byte that cannot start one
    char32_t bits;      ///< value bits of the lead byte
    char32_t smallest;  ///< below this the sequence is overlong
};

Lead ReadLead(unsigned char byte) {
    if (byte < 0x80) {
        return {1, byte, 0};
    }
    if ((byte & 0xE0) == 0xC0) {
        return {2, byte & 0x1Fu, 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return {3, byte & 0x0Fu, 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return {4, byte & 0x07u, 0x10000};
    }
    return {0, 0, 0};
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool IsScalarValue(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string decoded;
    // A code point takes at least one byte, so the byte count is always enough room.
    decoded.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const Lead lead = ReadLead(static_cast<unsigned char>(text[at]));
        char32_t value = lead.bits;
        int read = 1;
        // Stops at the first byte that does not continue the sequence and leaves it for the next
        // round: E4 BD 41 gives U+FFFD, then 'A'.
        while (read < lead.length && at + read < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[at + read]))) {
            value = (value << 6) | (static_cast<unsigned char>(text[at + read]) & 0x3Fu);
            ++read;
        }
        const bool whole = lead.length > 0 && read == lead.length;
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is replaced as overlong.
        decoded.push_back(whole && value >= lead.smallest && IsScalarValue(value) ? value : kReplacement);
        at += read;
    }
    return decoded;
}

}  // namespace engine
