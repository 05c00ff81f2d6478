#pragma once
// The enemy side of the endless mode: numbered waves at random intervals until the player's
// base falls. No budget and no final wave; the production itself is the normal barracks'.

#include "battle/BarracksManager.h"

#include <vector>

class EndlessInfo;

class EndlessBarracksManager : public BarracksManager {
public:
    /// Never reached by the remaining space: there is no victory in the endless mode.
    static constexpr int kEndlessRemainSpace = 99999;

    /// The stage as the normal barracks take it; the production list is that of wave 1's
    /// record; the next wave is wave 1.
    void LoadInfo(const ::StageInfo& stageInfo) override;
    /// The first wave is due StartDelay seconds after the start.
    void StartBattle() override;
    void BattleCleanUp() override;
    /// The troops' step, then the countdown to the next wave.
    void Heart(float deltaTime) override;
    int GetRemainSpace() const override { return kEndlessRemainSpace; }
    bool NeedNormalProduce() const override { return false; }
    /// Battle clock > the time the next wave is due.
    bool NeedRaidProduce() const override;
    bool NeedShowHand() const override { return false; }
    /// Sends the next wave; after the last configured wave its record is sent again.
    void ProduceRaidTroops() override;
    bool CanProduce() const override { return true; }
    void Walk(engine::StateVisitor& state) const override;

    int GetWaveIndex() const { return _waveIndex; }
    /// Waves sent in this battle; unlike the wave number it goes on past the last configured
    /// wave.
    int GetWavesSent() const { return _wavesSent; }
    float GetNextProduce() const { return _nextProduce; }

private:
    void _produceShowTick();
    const std::vector<const EndlessInfo*>* _waveList() const;

    int _stageIndex = 0;     ///< the endless stage ID: key of the wave list
    int _waveIndex = 1;      ///< number of the next wave
    int _wavesSent = 0;
    float _nextProduce = 0;  ///< [s] battle clock after which the next wave is due
};
