/*
 * Turns a seismic phase name into a PhaseDescription whose paths are lists of pieces, each a pass
 * or turn of a wave type between two levels with a count. describe_phase resets the output,
 * rejects empty and overlong names, builds fixed paths for Pn/Sn, Pdiff/Sdiff and Pg/Sg, maps PKP
 * branch names onto PKP or PKIKP, checks every character against the allowed letters and hands the
 * rest to read_legs. read_legs walks the name one arc at a time and calls read_core for each run
 * of K. Every rejection comes from unknown with a reason.
 */
#include "location/phase_path.hpp"

namespace kro {

namespace {

Status unknown(std::string_view name, std::string_view why) {
    return Status::failure("\"" + std::string(name) + "\" is not a phase name this program knows (" + std::string(why) +
                           ")");
}

// Only upper-case P and S begin or end a mantle leg.
bool is_mantle_wave(char c) { return c == 'P' || c == 'S'; }
// Any letter other than 'S', 's' and 'J', including K, I, i and c, yields P.
WaveType wave_of(char c) { return c == 'S' || c == 's' || c == 'J' ? WaveType::S : WaveType::P; }

// The legs of the outer and inner core from text[i] on (a 'K'), up to the
// mantle wave that leaves the core; i ends on that wave.
Status read_core(std::string_view name, std::size_t& i, PhasePath& path, int& turning_k_count, bool& inner) {
    // Each K pass: "Ki" then K adds an outer-core pass; "I" or "J" then K adds that pass plus a
    // turn in the inner core; a plain K adds an outer-core turn and counts it. In PKIKP i goes 1,
    // 2, 3, 4 and ends on the final P; in PKKP two turns are counted.
    while (i < name.size() && name[i] == 'K') {
        ++i;
        if (i < name.size() && name[i] == 'i') {
            // K down to the inner core, reflected, K up.
            if (i + 1 >= name.size() || name[i + 1] != 'K') return unknown(name, "'i' must stand between two K");
            path.pieces.push_back({PathPiece::Pass, WaveType::P, Level::Cmb, Level::Icb, 2});
            i += 2;
            inner = true;
        } else if (i < name.size() && (name[i] == 'I' || name[i] == 'J')) {
            const WaveType w = wave_of(name[i]);
            ++i;
            if (i >= name.size() || name[i] != 'K') return unknown(name, "the inner core leg must be followed by K");
            path.pieces.push_back({PathPiece::Pass, WaveType::P, Level::Cmb, Level::Icb, 2});
            path.pieces.push_back({PathPiece::Turn, w, Level::Icb, Level::Centre, 2});
            ++i;
            inner = true;
        } else {
            path.pieces.push_back({PathPiece::Turn, WaveType::P, Level::Cmb, Level::Icb, 2});
            ++turning_k_count;
        }
    }
    if (i >= name.size() || !is_mantle_wave(name[i])) return unknown(name, "a core leg must end in P or S");
    return {};
}

// A name of legs: an optional upgoing first leg, then arcs from the source
// or the surface down into the Earth and back up to the surface.
Status read_legs(std::string_view name, PhaseDescription& phase) {
    PhasePath path;
    std::size_t i = 0;
    Level start = Level::Source;
    // A lower-case first letter is the upgoing leg from source to surface; later arcs then start
    // at the surface, and a name of that letter alone is a single one-piece path.
    if (name[0] == 'p' || name[0] == 's') {
        path.first_wave = path.last_wave = wave_of(name[0]);
        path.leaves_upward = true;
        path.pieces.push_back({PathPiece::Pass, wave_of(name[0]), Level::Surface, Level::Source, 1});
        i = 1;
        start = Level::Surface;
        if (name.size() == 1) {
            phase.paths.push_back(path);
            return {};
        }
    }
    int turning_k = 0;
    bool inner = false;
    bool core = false;
    // Each pass reads one arc. In PcP the down P, 'c' and up P give two passes to the core-mantle
    // boundary. In PP the first arc adds a source-to-surface pass and a turn, the second only a
    // turn from the surface. In PI the 'I' fails as a leg start.
    while (i < name.size()) {
        if (!is_mantle_wave(name[i])) return unknown(name, "each leg from the surface starts with P or S");
        const WaveType down = wave_of(name[i]);
        if (start == Level::Source) path.first_wave = down;
        ++i;
        if (i < name.size() && (name[i] == 'c' || name[i] == 'K')) {
            if (name[i] == 'c') {
                ++i;
                if (i >= name.size() || !is_mantle_wave(name[i])) return unknown(name, "'c' must be followed by P or S");
            } else {
                core = true;
                if (Status s = read_core(name, i, path, turning_k, inner); !s) return s;
            }
            const WaveType up = wave_of(name[i]);
            ++i;
            path.pieces.push_back({PathPiece::Pass, down, start, Level::Cmb, 1});
            path.pieces.push_back({PathPiece::Pass, up, Level::Surface, Level::Cmb, 1});
            path.last_wave = up;
        } else {
            // Turning in the crust or mantle and back up to the surface.
            if (start == Level::Source) path.pieces.push_back({PathPiece::Pass, down, Level::Surface, Level::Source, 1});
            path.pieces.push_back({PathPiece::Turn, down, start, Level::Cmb, 2});
            path.last_wave = down;
        }
        start = Level::Surface;
    }
    // Set only for exactly "PKP" with one outer-core turn and no inner-core leg.
    phase.names_branches = name == "PKP" && core && !inner && turning_k == 1;
    phase.paths.push_back(path);
    return {};
}

}  // namespace

Status describe_phase(std::string_view name, PhaseDescription& phase) {
    // The reset means a rejected name leaves a description holding only its name, since read_legs
    // adds its path only on success.
    phase = PhaseDescription{};
    phase.name = std::string(name);
    if (name.empty()) return unknown(name, "it is empty");
    // The message quotes only the first 32 characters of an overlong name.
    if (name.size() > 32) return unknown(name.substr(0, 32), "it is too long");
    const WaveType w = wave_of(name[0]);
    if (name == "Pn" || name == "Sn") {
        PhasePath path;
        path.special = PhasePath::HeadWave;
        path.first_wave = path.last_wave = w;
        path.pieces = {{PathPiece::Pass, w, Level::Source, Level::Moho, 1},
                       {PathPiece::Pass, w, Level::Surface, Level::Moho, 1}};
        phase.paths.push_back(path);
        return {};
    }
    if (name == "Pdiff" || name == "Sdiff") {
        PhasePath path;
        path.special = PhasePath::Diffracted;
        path.first_wave = path.last_wave = w;
        path.pieces = {{PathPiece::Pass, w, Level::Source, Level::Cmb, 1},
                       {PathPiece::Pass, w, Level::Surface, Level::Cmb, 1}};
        phase.paths.push_back(path);
        return {};
    }
    // Two paths, both with the source in the crust: one going straight up, one adding a turn
    // between the source and the Moho.
    if (name == "Pg" || name == "Sg") {
        PhasePath up;
        up.first_wave = up.last_wave = w;
        up.leaves_upward = true;
        up.source_in_crust = true;
        up.pieces = {{PathPiece::Pass, w, Level::Surface, Level::Source, 1}};
        PhasePath turning;
        turning.first_wave = turning.last_wave = w;
        turning.source_in_crust = true;
        turning.pieces = {{PathPiece::Pass, w, Level::Surface, Level::Source, 1},
                          {PathPiece::Turn, w, Level::Source, Level::Moho, 2}};
        phase.paths = {up, turning};
        return {};
    }
    // Built as PKP, then renamed, with the two letters after "PKP" kept as the branch.
    if (name == "PKPab" || name == "PKPbc") {
        if (Status s = read_legs("PKP", phase); !s) return s;
        phase.name = std::string(name);
        phase.branch = std::string(name.substr(3));
        return {};
    }
    // Built as PKIKP under its own name; no branch is set.
    if (name == "PKPdf") {
        if (Status s = read_legs("PKIKP", phase); !s) return s;
        phase.name = std::string(name);
        return {};
    }
    // Any character outside these letters is rejected here, e.g. the 'b' of "Pb"; wrong order of
    // allowed letters is left to read_legs.
    for (char c : name)
        if (std::string_view("PSpsKIJci").find(c) == std::string_view::npos)
            return unknown(name, std::string("'") + c + "' is not a leg");
    return read_legs(name, phase);
}

}  // namespace kro
