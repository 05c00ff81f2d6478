/*
 * Describes a support row as 28 cells bound to members, reads rows through the shared layout
 * reader, and supplies the comparison that puts supports in list order. Units are converted while
 * reading, so users of the record get seconds and world units.
 */
#include "tables/SupportInfo.h"

namespace {
using S = SupportInfo;
}

const std::vector<CellField<SupportInfo>>& SupportInfo::Layout() {
    // The last argument of a scaled cell is its divisor: a Duration of 1500 becomes 1.5, and a
    // Scope of 250 becomes 2.5, while the whole-number variant turns a Range of 250 into 2.
    static const std::vector<CellField<SupportInfo>> layout = {
        RequiredIntCell("ID", &S::ID),
        IntCell("Order", &S::Order),
        IntCell("TID", &S::TID),
        TextCell("Name", &S::Name),
        TextCell("Desc", &S::Desc),
        TextCell("Header", &S::Header),
        IntCell("Target", &S::Target),
        IntCell("Space", &S::Space),
        IntCell("Resource", &S::Resource),
        ScaledCell("Duration", &S::Duration, 1000),
        ScaledCell("HPRate", &S::HPRate, 100),
        ScaledCell("AttackRate", &S::AttackRate, 100),
        IntCell("IgnoreBase", &S::IgnoreBase),
        ScaledCell("Scope", &S::Scope, 100),
        IntCell("BulletCount", &S::BulletCount),
        ScaledCell("FirstBulletDelay", &S::FirstBulletDelay, 1),
        ScaledCell("BulletInterval", &S::BulletInterval, 1000),
        WholeScaledCell("Range", &S::Range, 100),
        IntCell("Damage", &S::Damage),
        IntCell("Traning", &S::Traning),
        IntCell("Cost", &S::Cost),
        IntCell("BulletType", &S::BulletType),
        TextCell("BulletCrater", &S::BulletCrater),
        IntCell("SoundID", &S::SoundID),
        IntCell("VoiceID", &S::VoiceID),
        IntCell("ScopeEffectID", &S::ScopeEffectID),
        IntCell("AttackEffectID", &S::AttackEffectID),
        IntCell("AttackID", &S::AttackID),
    };
    return layout;
}

bool SupportInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("support info = ", infos, *this);
}

// Negative puts x first, zero means equal places: Orders 1 and 3 give -2. The sign follows the
// order as long as the two values lie less than 2^31 apart.
int SupportInfoOrderCompare::Compare(const SupportInfo& x, const SupportInfo& y) const {
    // A 32-bit difference that wraps instead of overflowing (signed overflow is undefined).
    return static_cast<int>(static_cast<unsigned>(x.Order) - static_cast<unsigned>(y.Order));
}
