#pragma once
// The path of a seismic phase through a spherically symmetric Earth, read
// from its name. A name is a string of legs in the usual notation:
//   P, S   a wave in the crust and mantle: alone between two others it
//          turns in the mantle (and comes back up to the surface);
//   p, s   first letter only: the wave leaves the source upward and is
//          reflected at the surface (pP, sP, sS, ...); alone, the upgoing
//          wave itself;
//   c      a reflection at the core-mantle boundary (PcP, ScS, PcS);
//   K      a P wave in the outer core: turning there (PKP, SKS), or
//          reflected at the inner core as KiK (PKiKP), or through the
//          inner core as KIK or KJK (PKIKP, PKJKP); KK reflects under the
//          core-mantle boundary (SKKS);
//   I, J   a P or S wave in the inner core, turning there.
// Besides: Pn, Sn (head waves along the Moho), Pg, Sg (waves in the crust,
// upgoing or turning above the Moho), Pdiff, Sdiff (diffracted along the
// core-mantle boundary), PKPab, PKPbc (the two branches of PKP turning in
// the outer core), PKPdf (PKIKP).

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

enum class WaveType { P, S };
// The places a leg runs between, from the top down.
enum class Level { Surface, Source, Moho, Cmb, Icb, Centre };

struct PathPiece {
    enum Kind {
        Pass,  // from `from` to `to` without turning, `count` times
        Turn,  // down from `from`, turning above `to`, and back up to `from`; `count` is 2
    };
    Kind kind = Pass;
    WaveType wave = WaveType::P;
    Level from = Level::Surface;
    Level to = Level::Source;
    int count = 1;
};

struct PhasePath {
    enum Special {
        Ordinary,
        HeadWave,    // along the Moho, at the ray parameter just below it
        Diffracted,  // along the core-mantle boundary, at the ray parameter just above it
    };
    std::vector<PathPiece> pieces;
    Special special = Ordinary;
    WaveType first_wave = WaveType::P;  // at the source
    WaveType last_wave = WaveType::P;   // at the receiver
    bool leaves_upward = false;         // the ray leaves the source upward (not from the surface)
    bool source_in_crust = false;       // only from a source above the Moho (Pg, Sg)
};

struct PhaseDescription {
    std::string name;               // as asked
    std::vector<PhasePath> paths;   // every way the phase can go (Pg: upgoing or turning)
    // PKP and the like (one K turning in the outer core, no inner core):
    // arrivals named with their branch, "ab" where the distance grows with
    // the ray parameter, "bc" where it falls. `branch` keeps only one.
    bool names_branches = false;
    std::string branch;
};

// The phase `name`; refused with the name when it is not a phase.
Status describe_phase(std::string_view name, PhaseDescription& phase);

}  // namespace kro
