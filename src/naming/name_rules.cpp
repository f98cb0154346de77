/*
 * Turns a decoded GBK candidate into the listed name, counting in bytes. It covers the surname's
 * length, the two-character cut, the generation-character swap and the parent-character blend, all
 * built on a first-occurrence replace. The factories wrap these in NameRules closures that capture
 * their inputs at construction.
 */
#include "naming/name_rules.h"

#include "speech/readings.h"
#include "web/codecs.h"
#include "web/text.h"

namespace zu::naming {
namespace {

// Replaces the first occurrence of `find`, searching from the start at
// character boundaries; an empty `find` changes nothing.
std::string ReplaceFirst(std::string_view text, std::string_view find, std::string_view replacement) {
    ReplaceOptions once;
    once.count = 1;
    once.from = 1;
    return ReplaceSeveral(text, {{find, replacement}}, once);
}

}  // namespace

std::size_t SurnameLength(std::string_view surnameBox) { return readings::IsCompoundSurname(surnameBox) ? 4 : 2; }

std::string TwoCharacterName(std::string_view decoded, std::size_t surnameBytes) {
    return text::Left(decoded, static_cast<long>(surnameBytes + 2));
}

std::string GenerationName(std::string_view decoded, std::string_view generation, std::size_t surnameBytes) {
    if (surnameBytes <= 2) {
        const std::string target = text::Right(text::Left(decoded, 4), 2);
        return ReplaceFirst(decoded, target, generation);
    }
    // Without this check, a text shorter than the surname would make substr throw
    // std::out_of_range.
    if (decoded.size() <= surnameBytes) return std::string(decoded);
    const std::string_view given = decoded.substr(surnameBytes);
    // Example: 欧阳明华 with surnameBytes 4 and 德 gives the given name 明华, whose first 2 bytes 明 are
    // replaced, so the result is 欧阳德华.
    return std::string(decoded.substr(0, surnameBytes)) + ReplaceFirst(given, text::Left(given, 2), generation);
}

BlendChoices DrawBlendChoices(std::mt19937& random) {
    std::uniform_int_distribution<int> coin(0, 1);
    BlendChoices c;
    c.father = 1 + coin(random);
    c.mother = 3 + coin(random);
    c.position = 1 + coin(random);
    return c;
}

std::string BlendParentCharacter(std::string_view candidate, const ParentInputs& parents,
                                 const BlendChoices& choices) {
    std::string given = ReplaceFirst(candidate, parents.surname, "");
    const int pick = parents.sex == "男" ? choices.father : choices.mother;
    std::string parent;
    // The default branch takes case 4 and any other value.
    switch (pick) {
        case 1: parent = text::Left(parents.father, 2); break;
        case 2: parent = text::Right(parents.father, 2); break;
        case 3: parent = text::Left(parents.mother, 2); break;
        default: parent = text::Right(parents.mother, 2); break;
    }
    // Example: 王明华, surname 王, sex 男, father 2, position 2 gives the given name 明华, parent 国 from
    // 王建国 and target 华, so the result is 王明国. Because the replace hits the first occurrence, a
    // given name 明明 with position 2 has its first 明 changed.
    const std::string target = choices.position == 1 ? text::Left(given, 2) : text::Right(given, 2);
    given = ReplaceFirst(given, target, parent);
    return parents.surname + given;
}

NameRules TwoCharacterRules(std::size_t surnameBytes) {
    return {true, [surnameBytes](const std::string& decoded) { return TwoCharacterName(decoded, surnameBytes); }};
}

NameRules ThreeCharacterRules() {
    return {false, [](const std::string& decoded) { return decoded; }};
}

NameRules GenerationRules(std::string generation, std::size_t surnameBytes) {
    return {false, [generation = std::move(generation), surnameBytes](const std::string& decoded) {
                return GenerationName(decoded, generation, surnameBytes);
            }};
}

// Unlike the page's own rule in features.cpp, the parents are captured here once rather than read
// from the boxes per candidate; draw is still called for each candidate.
NameRules ParentChildRules(ParentInputs parents, bool twoCharacters, std::function<BlendChoices()> draw) {
    return {true, [parents = std::move(parents), twoCharacters, draw = std::move(draw)](const std::string& decoded) {
                const std::string full = BlendParentCharacter(decoded, parents, draw());
                return twoCharacters ? TwoCharacterName(full, SurnameLength(parents.surname)) : full;
            }};
}

}  // namespace zu::naming
