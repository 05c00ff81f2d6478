#pragma once
// The troop list: one production button (TroopItem) for every base troop record and every
// support record of a battle, filed under five tabs (infantry, armoured vehicles, tanks,
// defence buildings, supports) and shown one tab at a time in a horizontal strip.
//
// Widgets, found under the controller's object when it wakes:
// "RunningPanel/TroopPanel/TroopListPanel/Scroll/Content" (GridLayout strip), its inactive
// button template "RunningPanel/TroopPanel/TroopListPanel/BaseTroopItem", and the tab buttons
// "RunningPanel/TroopPanel/TroopListPanel/Tabs/Infantry" ... "/Suport". A tab tapped while the
// troop panel is collapsed brings the panel up, so that its buttons show.

#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"
#include "tables/SupportInfo.h"
#include "tables/TroopInfo.h"

#include <vector>

class TroopItem;

class TroopListController : public BaseController<TroopListController> {
public:
    TroopItem* BaseTroopItem = nullptr;   ///< template every button is cloned from
    engine::GridLayout* Content = nullptr;  ///< the strip; resized to the shown tab
    engine::Button* Infantry = nullptr;
    engine::Button* Armor = nullptr;
    engine::Button* Tank = nullptr;
    engine::Button* Defence = nullptr;
    engine::Button* Suport = nullptr;

    /// Builds the buttons of a battle: troops of InfoManager.TroopDic with BID ≤ 99 and Star 0
    /// (by kind, then Order), then supports with TID ≠ -1 (by Order); shows tab 0.
    void LoadTroopItems();
    /// Stops and destroys every button, empties the lists, forgets the supports' cool-downs.
    void BattleCleanUp();

    /// Shows tab `bid` (0 infantry .. 4 supports) with its tab button in colour, the others
    /// grey, and sizes the strip to its buttons: width = cells × cell width + gaps × spacing.
    /// Another value hides nothing and shows nothing, and the strip gets width −spacing.
    void _changeTroopList(int bid, bool playButtonEffect);
    /// Hides every button and greys every tab.
    void _hideAll();
    /// Tints the prices of the troop buttons the base cannot pay for now (funds, population).
    void ShowAffordability();

    int CurrentBID() const { return _currentBID; }
    const std::vector<TroopItem*>& AllItems() const { return _allItems; }
    /// The buttons of tab `bid` (0..4); empty for another value.
    const std::vector<TroopItem*>& TabItems(int bid) const;

protected:
    void InAwake() override;

private:
    void _findWidgets();
    TroopItem* _newItem();
    std::vector<TroopItem*>* _tabList(int bid);
    engine::Button* _tabButton(int bid) const;

    std::vector<TroopItem*> _allItems;
    std::vector<TroopItem*> _infantrys;
    std::vector<TroopItem*> _armors;
    std::vector<TroopItem*> _tanks;
    std::vector<TroopItem*> _defences;
    std::vector<TroopItem*> _support;
    TroopInfoOrderCompare _troopInfoOrderCompare;
    SupportInfoOrderCompare _supportInfoOrderCompare;
    int _currentBID = 0;
};
