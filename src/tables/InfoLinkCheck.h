#pragma once
// The link check of the whole registry beyond the stage checks: every link id that a record
// keeps is looked up in the map it names. Links that readers drop at load time (map pieces
// whose troop or fort is missing) were already reported on the error log then.

#include "tables/InfoManager.h"
#include "tables/TableProblem.h"

class InfoLinkCheck {
public:
    explicit InfoLinkCheck(const InfoManager& registry) : _registry(registry) {}

    /// Adds every broken link of every table to `report`, table by table in load order.
    void Run(TableProblemReport& report) const;

private:
    void _checkTroop(const TroopInfo& info, TableProblemReport& report) const;
    void _checkTroopEffect(const TroopEffectInfo& info, TableProblemReport& report) const;
    void _checkTroopClips(const TroopClipsInfo& info, TableProblemReport& report) const;
    void _checkSupport(const SupportInfo& info, TableProblemReport& report) const;
    void _checkStory(const StoryInfo& info, TableProblemReport& report) const;
    void _checkFort(const FortInfo& info, TableProblemReport& report) const;
    void _checkAttachment(const AttachmentInfo& info, TableProblemReport& report) const;
    void _checkEndless(const EndlessInfo& info, TableProblemReport& report) const;

    const InfoManager& _registry;
};
