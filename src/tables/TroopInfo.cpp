/*
 * Describes a troop row as one ordered list of cell readers, each tying a column name to a field,
 * and defines the sort order of troops. Parse passes the record to ReadLayoutRow, which fills it
 * by that list. The comparer works on filled records, looks only at BID and Order, and keeps no
 * state of its own.
 */
#include "tables/TroopInfo.h"

namespace {
using T = TroopInfo;
}

const std::vector<CellField<TroopInfo>>& TroopInfo::Layout() {
    // Position decides which cell a field gets; the name is only a label for it. HP is entry 29,
    // so it reads cell 29, which designers see as column 30. An entry added or removed in the
    // middle shifts every later field, so the table file has to change with it. The last argument
    // of a ScaledCell is the divisor: an Interval cell of 1500 becomes 1.5 seconds, while a
    // divisor of 1 just stores the whole number as a float.
    static const std::vector<CellField<TroopInfo>> layout = {
        RequiredIntCell("ID", &T::ID),
        IntCell("BID", &T::BID),
        IntCell("Order", &T::Order),
        IntCell("TID", &T::TID),
        TextCell("Name", &T::Name),
        TextCell("Desc", &T::Desc),
        TextCell("Header", &T::Header),
        TextCell("Background", &T::Background),
        TextCell("Country", &T::Country),
        ScaledCell("BarWidth", &T::BarWidth, 10000),
        ScaledCell("BarPosZ", &T::BarPosZ, 10000),
        ScaledCell("LevelUpPosY", &T::LevelUpPosY, 10000),
        ScaledCell("LevelUpPosZ", &T::LevelUpPosZ, 10000),
        ScaledCell("ReparePosY", &T::ReparePosY, 10000),
        ScaledCell("ReparePosZ", &T::ReparePosZ, 10000),
        TextCell("StarImageName", &T::StarImageName),
        TextCell("TroopFlagImageName", &T::TroopFlagImageName),
        TextCell("ProducePrefab", &T::ProducePrefab),
        TextCell("Prefab", &T::Prefab),
        TextCell("Prefab1", &T::Prefab1),
        TextCell("Prefab2", &T::Prefab2),
        TextCell("BrokenPrefab", &T::BrokenPrefab),
        TextCell("BrokenPrefab1", &T::BrokenPrefab1),
        TextCell("BrokenPrefab2", &T::BrokenPrefab2),
        TextCell("Crater", &T::Crater),
        TextCell("WeakPrefab", &T::WeakPrefab),
        TextCell("Smash", &T::Smash),
        ZeroIsTrueCell("ProduceIgnoreHit", &T::ProduceIgnoreHit),
        ScaledCell("Radius", &T::Radius, 100),
        IntCell("HP", &T::HP),
        IntCell("Space", &T::Space),
        IntCell("Star", &T::Star),
        IntCell("AutoLevelUp", &T::AutoLevelUp),
        IntCell("DamageFront", &T::DamageFront),
        IntCell("DamageSide", &T::DamageSide),
        IntCell("DamageBack", &T::DamageBack),
        ScaledCell("Ignore", &T::Ignore, 100),
        ScaledCell("Range", &T::Range, 100),
        ScaledCell("Move", &T::Move, 100),
        ScaledCell("Roration", &T::Roration, 1),
        ScaledCell("UpRoration", &T::UpRoration, 1),
        IntCell("Bullet", &T::Bullet),
        IntCell("Charge", &T::Charge),
        ScaledCell("Interval", &T::Interval, 1000),
        IntCell("GapMin", &T::GapMin),
        IntCell("GapMax", &T::GapMax),
        ScaledCell("GapTime", &T::GapTime, 1000),
        IntCell("Traning", &T::Traning),
        IntCell("Cost", &T::Cost),
        IntCell("Unlock", &T::Unlock),
        IntCell("Speed", &T::Speed),
        IntCell("Bonus", &T::Bonus),
        IntCell("Restore", &T::Restore),
        IntCell("BulletType", &T::BulletType),
        IntCell("BulletMoveType", &T::BulletMoveType),
        IntCell("DamageType", &T::DamageType),
        IntCell("DamageScope", &T::DamageScope),
        IntCell("StealthFailureScope", &T::StealthFailureScope),
        IntCell("AttackLostStealthTime", &T::AttackLostStealthTime),
        IntCell("StealthSpeed", &T::StealthSpeed),
        IntCell("BoomColddown", &T::BoomColddown),
        IntCell("VoiceID", &T::VoiceID),
        IntCell("BuffID", &T::BuffID),
        IntCell("SkillID", &T::SkillID),
        IntCell("HitID", &T::HitID),
        IntCell("AttackID", &T::AttackID),
        IntCell("PriorityID", &T::PriorityID),
        IntCell("RetreatID", &T::RetreatID),
        IntCell("EffectID", &T::EffectID),
        IntCell("SoundID", &T::SoundID),
        IntCell("RepairID", &T::RepairID),
        IntCell("ClipsID", &T::ClipsID),
    };
    return layout;
}

bool TroopInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("troop info = ", infos, *this);
}

// The result is not limited to -1, 0 and 1, so callers should test only its sign: within one kind,
// Order 3 against Order 7 gives -4.
int TroopInfoOrderCompare::Compare(const TroopInfo& x, const TroopInfo& y) const {
    // The kind settles the result before Order is looked at: BID 1 with Order 9 still sorts before
    // BID 2 with Order 1.
    if (x.BID > y.BID) {
        return 1;
    }
    if (x.BID == y.BID) {
        // A 32-bit difference that wraps instead of overflowing (signed overflow is undefined).
        return static_cast<int>(static_cast<unsigned>(x.Order) - static_cast<unsigned>(y.Order));
    }
    // Reached only when x.BID is below y.BID, as the larger and equal cases have returned.
    return -1;
}
