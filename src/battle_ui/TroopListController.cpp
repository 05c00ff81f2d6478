/*
 * Builds the troop list by cloning one template button for each listed record, then shows a tab by
 * switching the clones' active flags. The list of all buttons and the five tab lists hold the same
 * pointers, so they are filled and emptied together. A tab click goes through _changeTroopList,
 * which hides every button before it shows those of the chosen tab. LoadTroopItems only forgets
 * the old pointers, while BattleCleanUp destroys the buttons, so a clean-up belongs between two
 * loads.
 */
#include "battle_ui/TroopListController.h"

#include "battle/BaseManager.h"
#include "battle/SupportController.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/TroopItem.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Templates.h"
#include "shell/AudioController.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"
#include "tables/InfoManager.h"

#include <algorithm>

namespace {

constexpr const char* kOwner = "TroopListController";
constexpr int kTabs = 5;
// Also the upper bound for filing troops: only a BID below it selects a troop tab, which keeps
// troops out of the support list.
constexpr int kSupportTab = 4;
/// Troop kinds above this are not listed (100 marks records outside the list).
constexpr int kListedKindMax = 99;

}  // namespace

void TroopListController::InAwake() {
    _findWidgets();
    for (int bid = 0; bid < kTabs; ++bid) {
        if (engine::Button* tab = _tabButton(bid)) {
            // The tab number is captured by value because the loop variable is gone by the time a
            // click arrives.
            tab->AddListener([this, bid] {
                _changeTroopList(bid, true);
                if (BattleUIController::One) {
                    BattleUIController::One->ExpandTroopPanel();
                }
            });
        }
    }
    _currentBID = 0;
}

void TroopListController::_findWidgets() {
    const engine::GameObject& root = Owner();
    const std::string list = "RunningPanel/TroopPanel/TroopListPanel/";
    BaseTroopItem = FindWidget<TroopItem>(root, list + "BaseTroopItem", kOwner);
    Content = FindWidget<engine::GridLayout>(root, list + "Scroll/Content", kOwner);
    Infantry = FindWidget<engine::Button>(root, list + "Tabs/Infantry", kOwner);
    Armor = FindWidget<engine::Button>(root, list + "Tabs/Armor", kOwner);
    Tank = FindWidget<engine::Button>(root, list + "Tabs/Tank", kOwner);
    Defence = FindWidget<engine::Button>(root, list + "Tabs/Defence", kOwner);
    Suport = FindWidget<engine::Button>(root, list + "Tabs/Suport", kOwner);
}

engine::Button* TroopListController::_tabButton(int bid) const {
    // The order of this array defines the tab numbers and must match the arrays in _tabList and
    // TabItems.
    engine::Button* const tabs[kTabs] = {Infantry, Armor, Tank, Defence, Suport};
    return bid >= 0 && bid < kTabs ? tabs[bid] : nullptr;
}

std::vector<TroopItem*>* TroopListController::_tabList(int bid) {
    std::vector<TroopItem*>* const lists[kTabs] = {&_infantrys, &_armors, &_tanks, &_defences, &_support};
    return bid >= 0 && bid < kTabs ? lists[bid] : nullptr;
}

const std::vector<TroopItem*>& TroopListController::TabItems(int bid) const {
    // Static, so that the reference returned for an unknown tab stays valid after the call.
    static const std::vector<TroopItem*> kNone;
    const std::vector<TroopItem*>* const lists[kTabs] = {&_infantrys, &_armors, &_tanks, &_defences, &_support};
    return bid >= 0 && bid < kTabs ? *lists[bid] : kNone;
}

TroopItem* TroopListController::_newItem() {
    if (!BaseTroopItem || !Content) {
        return nullptr;
    }
    engine::GameObject* copy = engine::Templates::Clone(BaseTroopItem->Owner(), &Content->Owner());
    TroopItem* item = copy ? copy->GetComponent<TroopItem>() : nullptr;
    if (item) {
        // Registered before the caller files it under a tab, so hiding and clean-up also reach a
        // button that has no tab.
        _allItems.push_back(item);
    }
    return item;
}

void TroopListController::LoadTroopItems() {
    _allItems.clear();
    for (int bid = 0; bid < kTabs; ++bid) {
        _tabList(bid)->clear();
    }
    // Dereferenced unchecked: the InfoManager must exist before the list is loaded.
    const InfoManager& infos = *InfoManager::One;

    std::vector<const TroopInfo*> troops;
    for (const auto& entry : infos.TroopDic) {
        const TroopInfo* info = entry.Item;
        if (info->BID <= kListedKindMax && info->Star == 0) {
            troops.push_back(info);
        }
    }
    // The sort is stable, so records that compare equal keep the order in which the table yields
    // them.
    std::stable_sort(troops.begin(), troops.end(), [this](const TroopInfo* x, const TroopInfo* y) {
        return _troopInfoOrderCompare.Compare(*x, *y) < 0;
    });
    for (const TroopInfo* info : troops) {
        TroopItem* item = _newItem();
        if (!item) {
            // A missing template or strip would fail for every further record too, so the loop
            // ends here.
            break;
        }
        // A troop with a BID from 4 to 99 passes the filter above but gets no tab: BID 7 yields
        // null here, and its button stays hidden once a tab is shown.
        if (std::vector<TroopItem*>* kind = info->BID < kSupportTab ? _tabList(info->BID) : nullptr) {
            kind->push_back(item);
        }
        // The record has to be set first, because Init fills the button from it.
        item->SetInfo(info);
        item->Init();
        item->Owner().SetActive(true);
    }

    std::vector<const SupportInfo*> supports;
    // Bound by reference because the address of Item is kept; a copied entry would leave a
    // dangling pointer after each pass.
    for (const auto& entry : infos.SupportDic) {
        if (entry.Item.TID != -1) {
            supports.push_back(&entry.Item);
        }
    }
    std::stable_sort(supports.begin(), supports.end(), [this](const SupportInfo* x, const SupportInfo* y) {
        return _supportInfoOrderCompare.Compare(*x, *y) < 0;
    });
    for (const SupportInfo* info : supports) {
        TroopItem* item = _newItem();
        if (!item) {
            break;
        }
        item->SetInfo(info);
        item->Init();
        item->Owner().SetActive(true);
        _support.push_back(item);
    }
    _changeTroopList(0, false);
}

void TroopListController::_changeTroopList(int bid, bool playButtonEffect) {
    if (playButtonEffect && AudioController::One) {
        AudioController::One->PlayButton();
    }
    _currentBID = bid;
    int count = 0;
    if (const std::vector<TroopItem*>* tab = _tabList(bid)) {
        // Has to come first, since it hides and greys everything, including the tab about to be
        // shown.
        _hideAll();
        for (TroopItem* item : *tab) {
            item->Owner().SetActive(true);
            item->Owner().GetTransform().SetLocalScale({1, 1, 1});
        }
        if (engine::Button* button = _tabButton(bid)) {
            if (auto* image = button->Owner().GetComponent<engine::Image>()) {
                // Clearing the material removes the grey that _hideAll has just set, so this tab
                // alone appears in colour.
                image->SetMaterial(nullptr);
            }
        }
        count = static_cast<int>(tab->size());
    }
    if (!Content) {
        return;
    }
    if (auto* rect = Content->Owner().GetComponent<engine::LayoutRect>()) {
        // Three buttons have two gaps: with cells 100 wide and spacing 10, the width is 3 × 100 +
        // 2 × 10 = 320.
        rect->SetWidth(Content->CellSize().x * static_cast<float>(count) +
                       Content->Spacing().x * static_cast<float>(count - 1));
    }
    Content->Owner().GetTransform().SetLocalPosition({0, 0, 0});  // back to the strip's start
}

void TroopListController::_hideAll() {
    for (TroopItem* item : _allItems) {
        item->Owner().SetActive(false);
    }
    // Without a UIController the material is null, so the tabs lose any grey instead of gaining
    // it.
    const std::shared_ptr<engine::Material> grey = UIController::One ? UIController::One->ImageGreyMaterial : nullptr;
    for (int bid = 0; bid < kTabs; ++bid) {
        engine::Button* button = _tabButton(bid);
        if (auto* image = button ? button->Owner().GetComponent<engine::Image>() : nullptr) {
            image->SetMaterial(grey);
        }
    }
}

void TroopListController::ShowAffordability() {
    const BaseManager* base = BaseManager::One;
    if (!base) {
        return;
    }
    // Covers the buttons of hidden tabs too, so their tints are already set when their tab is
    // opened.
    for (TroopItem* item : _allItems) {
        if (const TroopInfo* info = item->GetTroopInfo()) {
            // Funds and population are judged separately, and an exact fit counts as enough: with
            // 48 of 50 used, a troop of 2 fits (50 <= 50) and one of 3 does not.
            item->ShowAffordability(base->CheckEnoughResource(info->Cost),
                                    base->GetCurrentSpace() + info->Space <= base->GetTotalSpace());
        }
    }
}

void TroopListController::BattleCleanUp() {
    for (TroopItem* item : _allItems) {
        // Routines and the current run are stopped while the button still exists; its object is
        // destroyed next.
        item->StopAll();
        engine::GameObject::Destroy(&item->Owner());
    }
    _allItems.clear();
    for (int bid = 0; bid < kTabs; ++bid) {
        // The tab lists share their pointers with the list just destroyed, so they are only
        // emptied; a pointer left here would dangle at the next tab change.
        _tabList(bid)->clear();
    }
    if (SupportController::One) {
        SupportController::One->BattleCleanUp();
    }
}
