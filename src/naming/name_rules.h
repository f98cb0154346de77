// How each naming feature turns a decoded candidate from the service into the
// name it lists. No widgets. Texts are GBK; "first n bytes" counts bytes.
//
// Every rule counts from the end of the whole surname: a compound surname
// (欧阳, 司马) is two characters, any other surname one, whatever the service
// returned.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "naming/reply_reading.h"

namespace zu::naming {

// The bytes of the surname in a surname box's text: 4 when the text is one of
// the compound surnames, else 2 (as for every one-character surname).
std::size_t SurnameLength(std::string_view surnameBox);

// Two-character mode: the surname and one character, that is the first
// surnameBytes + 2 bytes (a shorter text stays whole).
std::string TwoCharacterName(std::string_view decoded, std::size_t surnameBytes = 2);

// Generation character: the first given-name character (the 2 bytes after the
// surname) is replaced by `generation`. With a one-character surname the first
// occurrence of that character in the whole name is the one replaced (王王明
// with 德 gives 德王明); after a compound surname the search starts behind the
// surname, which stays whole. An empty 2-byte text leaves the name as it is.
std::string GenerationName(std::string_view decoded, std::string_view generation, std::size_t surnameBytes = 2);

// The three independent uniform choices made for each parent-child candidate.
struct BlendChoices {
    int father = 1;    // 1 first or 2 last character of the father's name
    int mother = 3;    // 3 first or 4 last character of the mother's name
    int position = 1;  // 1 first or 2 last character of the given name is replaced
};
BlendChoices DrawBlendChoices(std::mt19937& random);

struct ParentInputs {
    std::string surname, father, mother, sex;  // sex "男" takes the father's character
};

// The candidate with its surname's first occurrence removed is the given name;
// the chosen character of the given name is replaced at its first occurrence
// by the chosen parent character; the result is surname + given name.
std::string BlendParentCharacter(std::string_view candidate, const ParentInputs& parents,
                                 const BlendChoices& choices);

// The rules of the list-page features.
NameRules TwoCharacterRules(std::size_t surnameBytes = 2);
NameRules ThreeCharacterRules();
NameRules GenerationRules(std::string generation, std::size_t surnameBytes = 2);
// Parent-child: two parts needed, BlendParentCharacter with choices from
// `draw`, then the mode's cut (after the parents' surname and one character).
NameRules ParentChildRules(ParentInputs parents, bool twoCharacters, std::function<BlendChoices()> draw);

}  // namespace zu::naming
