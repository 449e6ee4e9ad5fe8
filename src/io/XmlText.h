#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// The character level of XML on UTF-8 bytes: which bytes are good text, and
// the references and line ends a value is written with.
namespace trekora::xmltext {

enum class Problem { None, Incomplete, BadEncoding, BadCharacter };

struct Check {
    size_t valid = 0; // bytes from the start that are good UTF-8 XML characters
    Problem problem = Problem::None;
};

// Checks that `bytes` are UTF-8 of characters XML allows (no control
// characters but tab and line ends, no surrogates, U+FFFE or U+FFFF).
// Incomplete: the bytes end inside a character (more may follow).
Check checkUtf8(std::string_view bytes);

// The text of a problem other than None and Incomplete.
QString problemText(Problem problem);

// Appends the value of `raw`, text or (when `attribute`) an attribute value,
// to `out`: the five predefined entities and character references replaced,
// line ends made "\n" and, in an attribute, white space made spaces.
// False with `error` for a reference XML does not know, which starts at
// `errorAt`.
bool decode(std::string_view raw, bool attribute, std::string& out, QString& error,
            size_t& errorAt);

// Lines the bytes end, counting "\r\n", "\n" and a lone "\r" once each.
qint64 countLines(std::string_view bytes);

// UTF-16 code units of the UTF-8 `bytes`, as a QString of them would count.
qint64 utf16Length(std::string_view bytes);

} // namespace trekora::xmltext
