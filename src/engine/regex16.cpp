/*
 * Compiles a pattern with PCRE2 and answers whether it matches a text. The compiled code belongs
 * to one object and moves with it, while the match data belongs to the thread, so searches on one
 * object need no lock. compile must not run during a search, as it frees the code in use.
 */
#include "engine/regex16.h"

#include <pcre2.h>

#include <utility>

namespace {

// One match-data block per thread, large enough for a yes/no answer.
pcre2_match_data* threadMatchData()
{
    struct Holder {
        pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
        ~Holder() { pcre2_match_data_free(data); }
    };
    static thread_local Holder holder;
    return holder.data;
}

} // namespace

Regex16::Regex16(const QString& pattern, unsigned options)
{
    compile(pattern, options);
}

Regex16::~Regex16()
{
    pcre2_code_free(m_code);
}

Regex16::Regex16(Regex16&& other) noexcept : m_code(std::exchange(other.m_code, nullptr)) { }

Regex16& Regex16::operator=(Regex16&& other) noexcept
{
    // Moving an object onto itself would otherwise leave m_code pointing at freed code.
    if (this != &other) {
        pcre2_code_free(m_code);
        m_code = std::exchange(other.m_code, nullptr);
    }
    return *this;
}

bool Regex16::compile(const QString& pattern, unsigned options, QString* errorText)
{
    // The old pattern goes first, so a failed compile leaves the object invalid and search then
    // answers false.
    pcre2_code_free(m_code);
    m_code = nullptr;
    uint32_t flags = 0;
    if (options & Caseless)
        flags |= PCRE2_CASELESS;
    if (options & Unicode)
        flags |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), flags, &error,
                           &offset, nullptr);
    if (!m_code) {
        if (errorText) {
            PCRE2_UCHAR buffer[256];
            const int len = pcre2_get_error_message(error, buffer, sizeof buffer / sizeof buffer[0]);
            *errorText = len > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), len) : QString();
        }
        return false;
    }
    // The result can be ignored: without JIT code pcre2_match interprets the pattern.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
    return true;
}

bool Regex16::search(const QString& text) const
{
    if (!m_code)
        return false;
    const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()), 0,
                               PCRE2_NOTEMPTY, threadMatchData(), nullptr);
    // PCRE2 returns 0 for a match whose groups do not fit the single pair of offsets, so 0 counts
    // as found; no match and errors are negative.
    return rc >= 0;
}
