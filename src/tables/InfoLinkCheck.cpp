/*
 * Walks the registry's tables one after another and reports link ids that name no record. Run
 * hands each record to the check for its type, which names the holder and passes its ids to the
 * helpers of LinkCheck.h or, for forts and attachments, tests the pointers stored in the record.
 * The registry is only read; findings gather in the caller's report. It must run after loading,
 * since an id whose table is not filed yet counts as broken.
 */
#include "tables/InfoLinkCheck.h"

#include "tables/LinkCheck.h"

#include <string>

namespace {

// Passes each record to `check` in registration order, which fixes the order of problems within a
// table.
template <class Record, class Check>
void ForEach(const OrderedMap<Record>& map, Check check) {
    for (const auto& entry : map) {
        check(entry.Item);
    }
}

}  // namespace

void InfoLinkCheck::Run(TableProblemReport& report) const {
    ForEach(_registry.AllTroopDic, [&](const TroopInfo& info) { _checkTroop(info, report); });
    ForEach(_registry.TroopEffectDic, [&](const TroopEffectInfo& info) { _checkTroopEffect(info, report); });
    ForEach(_registry.TroopClipsDic, [&](const TroopClipsInfo& info) { _checkTroopClips(info, report); });
    ForEach(_registry.SupportDic, [&](const SupportInfo& info) { _checkSupport(info, report); });
    ForEach(_registry.StoryDic, [&](const StoryInfo& info) { _checkStory(info, report); });
    ForEach(_registry.FortDic, [&](const FortInfo& info) { _checkFort(info, report); });
    ForEach(_registry.AttachmentDic, [&](const AttachmentInfo& info) { _checkAttachment(info, report); });
    ForEach(_registry.EndlessDic, [&](const EndlessInfo& info) { _checkEndless(info, report); });
}

void InfoLinkCheck::_checkTroop(const TroopInfo& info, TableProblemReport& report) const {
    // The same troop check also runs for troops reached through a stage's production list, so one
    // problem can be added twice. Running it here covers troops that no stage names.
    _registry._validate(info, report);
    const LinkHolder troop{"troop", "troop id = ", info.ID};
    // A VoiceID of -1 passes unchecked, while 0 is looked up like any other id.
    CheckOptionalLink(report, troop, "VoiceID", info.VoiceID, _registry.TroopVoiceDic, "TroopVoiceDic",
                      " , no troop voice id = ");
}

void InfoLinkCheck::_checkTroopEffect(const TroopEffectInfo& info, TableProblemReport& report) const {
    // Slots of -1 name the default effect record, so every id must be registered.
    const LinkHolder troopEffect{"troopeffect", "troop effect id = ", info.ID};
    // Each slot pairs a column name with a member pointer, so `info.*slot.Id` reads that column's
    // id and a new slot is checked without a change here.
    for (const TroopEffectInfo::Slot& slot : TroopEffectInfo::Slots()) {
        CheckLink(report, troopEffect, slot.IdName, info.*slot.Id, _registry.EffectDic, "EffectDic",
                  std::string(" , ") + slot.IdName + " no effect id = ");
    }
}

void InfoLinkCheck::_checkTroopClips(const TroopClipsInfo& info, TableProblemReport& report) const {
    const LinkHolder troopClips{"troopclips", "troop clips id = ", info.ID};
    // As with effects, -1 resolves to the default record the loader files in ClipsDic; -2 would be
    // reported.
    for (const TroopClipsInfo::Slot& slot : TroopClipsInfo::Slots()) {
        CheckLink(report, troopClips, slot.IdName, info.*slot.Id, _registry.ClipsDic, "ClipsDic",
                  std::string(" , ") + slot.IdName + " no clips id = ");
    }
}

void InfoLinkCheck::_checkSupport(const SupportInfo& info, TableProblemReport& report) const {
    const LinkHolder support{"support", "support id = ", info.ID};
    CheckOptionalLink(report, support, "SoundID", info.SoundID, _registry.TroopSoundDic, "TroopSoundDic",
                      " , no troop sound id = ");
    CheckOptionalLink(report, support, "AttackID", info.AttackID, _registry.AttackDic, "AttackDic",
                      " , no attack id = ");
    // Unlike the sound and attack above, the two effects are required: a negative id passes only
    // if EffectDic holds it, as it does -1.
    CheckLink(report, support, "ScopeEffectID", info.ScopeEffectID, _registry.EffectDic, "EffectDic",
              " , no scope effect id = ");
    CheckLink(report, support, "AttackEffectID", info.AttackEffectID, _registry.EffectDic, "EffectDic",
              " , no attack effect id = ");
}

void InfoLinkCheck::_checkStory(const StoryInfo& info, TableProblemReport& report) const {
    const LinkHolder story{"story", "story id = ", info.ID};
    CheckLink(report, story, "Title", info.Title, _registry.TextDic, "TextDic", " , no title text id = ");
    CheckLink(report, story, "Content", info.Content, _registry.TextDic, "TextDic",
              " , no content text id = ");
}

void InfoLinkCheck::_checkFort(const FortInfo& info, TableProblemReport& report) const {
    const LinkHolder fort{"fort", "fort id = ", info.ID};
    // The test is on the stored pointer, not on the map; the id serves only to name the missing
    // record in the message.
    if (info.HoldEffectInfo == nullptr) {
        ReportLink(report, fort, "HoldEffectID", info.HoldEffectID, "EffectDic", " , no hold effect id = ");
    }
    if (info.KeepEffectInfo == nullptr) {
        ReportLink(report, fort, "KeepEffectID", info.KeepEffectID, "EffectDic", " , no keep effect id = ");
    }
    if (info.ScopeEffectInfo == nullptr) {
        ReportLink(report, fort, "ScopeEffectID", info.ScopeEffectID, "EffectDic",
                   " , no scope effect id = ");
    }
}

void InfoLinkCheck::_checkAttachment(const AttachmentInfo& info, TableProblemReport& report) const {
    // The reader keeps only the troop link of the headquarters; a failing or unknown id left it
    // empty (pieces without a troop were left out and logged while loading).
    if (info.Base.TroopInfo == nullptr) {
        // The record keeps no id for the base troop, so the value is a fixed 0 and the message is
        // built here; ReportLink would append a number to it.
        report.Add({"attachment", info.ID, "Base", 0, "AllTroopDic",
                    "attachment id = " + std::to_string(info.ID) + " , no base troop"});
    }
}

void InfoLinkCheck::_checkEndless(const EndlessInfo& info, TableProblemReport& report) const {
    const LinkHolder endless{"endless", "endless id = ", info.ID};
    // Both links are required, so a negative id is reported too.
    CheckLink(report, endless, "ProduceID", info.ProduceID, _registry.TroopProduceDic, "TroopProduceDic",
              " , no produce id = ");
    CheckLink(report, endless, "StageID", info.StageID, _registry.StageDic, "StageDic", " , no stage id = ");
}
