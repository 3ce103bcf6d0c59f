/*
 * Keeps the installed message table in one atomic pointer; the free functions read through
 * whichever table is installed and give empty text when none is.
 */
#include "platform/string_table.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<const StringTable*> g_programStrings{nullptr};

} // namespace

std::string StringTable::Load(int id) const {
    // A linear scan in entry order, so a later entry with the same number is never reached.
    for (const StringTableEntry& entry : entries_) {
        if (entry.id == id) {
            return std::string(entry.text);
        }
    }
    return {};
}

const StringTable* SetProgramStrings(const StringTable* table) {
    // acq_rel publishes the new table's entries to readers whose acquire load sees the pointer.
    return g_programStrings.exchange(table, std::memory_order_acq_rel);
}

const StringTable* ProgramStrings() {
    return g_programStrings.load(std::memory_order_acquire);
}

std::string LoadStr(int id) {
    const StringTable* table = ProgramStrings();
    return table ? table->Load(id) : std::string();
}

std::string LanguageSuffix() {
    const StringTable* table = ProgramStrings();
    return table ? table->LanguageSuffix() : std::string();
}

std::string ReplaceFirstPercentS(std::string_view text, std::string_view value) {
    // "Port %s busy" with "ttyS0" gives "Port ttyS0 busy"; a second "%s" is left untouched.
    const std::size_t at = text.find("%s");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += value;
    out += text.substr(at + 2);
    return out;
}

} // namespace platform
