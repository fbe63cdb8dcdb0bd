#pragma once

#include <QString>

struct pcre2_real_code_16;

// A compiled PCRE2 pattern over UTF-16 text (QString data is matched as it
// is, without conversion). Thread-safe once compiled: each thread matches
// with its own match data.
class Regex16 final {
public:
    enum Option : unsigned {
        Plain = 0,
        Caseless = 1,
        // Unicode mode for user patterns: a character is a code point, case
        // folding covers every script, ill-formed names never fail a match.
        Unicode = 2,
    };

    Regex16() = default;
    Regex16(const QString& pattern, unsigned options);
    ~Regex16();
    Regex16(const Regex16&) = delete;
    Regex16& operator=(const Regex16&) = delete;
    Regex16(Regex16&& other) noexcept;
    Regex16& operator=(Regex16&& other) noexcept;

    // Compiles the pattern; on failure returns false and sets errorText to
    // the compiler's own message.
    bool compile(const QString& pattern, unsigned options, QString* errorText = nullptr);
    bool isValid() const { return m_code != nullptr; }

    // Whether the pattern matches anywhere in text; an empty match does not
    // count.
    bool search(const QString& text) const;

private:
    pcre2_real_code_16* m_code = nullptr;
};
