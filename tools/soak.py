#!/usr/bin/env python3
"""A long soak of the game: many headless sessions of the sanitizer build on one profile, killed now and then.

Each session runs `lanerunner --headless --autoplay` on the same profile folder for a random stretch of game time,
with a random run length (so runs end in deaths, revive offers, revives with keys, game overs and scene reloads)
and a replay script of pauses and focus losses at random moments. Some sessions are killed with SIGKILL at a random
moment. After every session the profile is checked:

- it opens as SQLite, has the game's application id and passes `PRAGMA integrity_check`;
- the game never kept it aside or repaired a row (no "damaged" file, no such warning on the next start);
- every key holds the last value the event log says was written to it (the `prefs` events of every session so
  far). The one write a kill can cut short is the last `prefs` line of a killed session: that key may still hold
  its value before that line, and nothing else may differ. So no acknowledged value is ever lost or goes back.
- a session that was not killed exits with status 0 and no sanitizer report.

At the end it prints the figures (docs/testing.md, "The soak"). Exit status 0 when every check held, 1 otherwise.

Usage: tools/soak.py --game-seconds 3600 [--wall-seconds S] [--binary build/asan/app/lanerunner] [--seed N]
                     [--work DIR] [--keep]
scripts/soak.sh builds the sanitizer build and runs this with the sanitizer settings of every such run.
"""

import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

APPLICATION_ID = 0x4C525046
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")
PROFILE_WARNINGS = ("damaged", "could not be read", "cannot be opened", "cannot be repaired")


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def same_value(logged, stored):
    """Whether a value from the event log (floats printed with 6 significant digits) is the one stored."""
    if isinstance(logged, str) or isinstance(stored, str):
        return logged == stored
    if isinstance(logged, bool) or logged is None:
        return False
    if isinstance(stored, int) and isinstance(logged, int):
        return logged == stored
    stored = float32(float(stored))
    logged = float(logged)
    return abs(stored - logged) <= 1e-5 * max(1.0, abs(stored))


def read_profile(folder):
    """The profile's values, after the file checks; raises AssertionError with the reason if a check fails."""
    path = os.path.join(folder, "profile.db")
    assert os.path.isfile(path), "no profile.db"
    for name in os.listdir(folder):
        assert "damaged" not in name, f"a profile was kept aside: {name}"
    # A copy, so that this check never touches the game's own files (the log is copied along and replayed).
    with tempfile.TemporaryDirectory() as scratch:
        for suffix in ("", "-wal"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, os.path.join(scratch, "profile.db" + suffix))
        db = sqlite3.connect(os.path.join(scratch, "profile.db"))
        try:
            (check,) = db.execute("PRAGMA integrity_check").fetchone()
            assert check == "ok", f"integrity check: {check}"
            (application,) = db.execute("PRAGMA application_id").fetchone()
            assert application == APPLICATION_ID, f"application id {application}"
            return {key: value for key, value in db.execute("SELECT key, value FROM profile")}
        finally:
            db.close()


def replay_script(rng, seconds):
    """Pauses (P, resumed by the built-in player) and focus losses at random moments of a session."""
    lines = ["# pauses and focus losses of one soak session"]
    moment = rng.uniform(3.0, 20.0)
    while moment < seconds:
        if rng.random() < 0.5:
            lines.append(f"{moment:.2f} key P")
        else:
            lines.append(f"{moment:.2f} focus lost")
            lines.append(f"{moment + rng.uniform(0.1, 3.0):.2f} focus gained")
        moment += rng.uniform(5.0, 40.0)
    return "\n".join(lines) + "\n"


def events_of(path):
    events = []
    if not os.path.exists(path):
        return events
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            if not line.endswith("\n"):
                break  # the last line of a killed session may be cut short
            try:
                events.append(json.loads(line))
            except json.JSONDecodeError:
                break
    return events


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--game-seconds", type=float, default=3600.0, help="game time to soak, in all (3600)")
    parser.add_argument("--binary", default=os.path.join(root, "build", "asan", "app", "lanerunner"))
    parser.add_argument("--wall-seconds", type=float, default=0.0,
                        help="also stop once this much real time has passed (0: no such limit)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kill-share", type=float, default=0.35, help="share of sessions killed (0.35)")
    parser.add_argument("--work", help="folder for the profile and the logs (default: a temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="lanerunner-soak-")
    os.makedirs(work, exist_ok=True)
    profile = os.path.join(work, "profile")
    expected = {}  # key -> the last value the event log says was written
    figures = dict(sessions=0, killed=0, game_seconds=0.0, wall_seconds=0.0, runs=0, deaths=0, revive_offers=0,
                   revives=0, game_overs=0, reloads=0, pauses=0, focus_losses=0, writes=0, checks=0)
    failures = []
    started = time.monotonic()

    pace = 20.0  # game seconds a wall second, as the sessions go
    session = 0
    while figures["game_seconds"] < args.game_seconds and not failures:
        if args.wall_seconds > 0 and time.monotonic() - started >= args.wall_seconds:
            break
        session += 1
        seconds = round(rng.uniform(20.0, 240.0), 1)
        seconds = min(seconds, max(5.0, args.game_seconds - figures["game_seconds"] + 1.0))
        run_length = rng.choice([0, 5, 10, 20, 45, 90, 180])
        replay = os.path.join(work, f"session{session}.replay")
        with open(replay, "w", encoding="utf-8") as script:
            script.write(replay_script(rng, seconds))
        events = os.path.join(work, f"session{session}.jsonl")
        stderr_path = os.path.join(work, f"session{session}.err")
        command = [args.binary, "--headless", "--autoplay", "--autoplay-run", str(run_length), "--seconds",
                   str(seconds), "--seed", str(rng.randrange(1 << 31)), "--profile-dir", profile, "--events", events,
                   "--replay", replay]
        if rng.random() < 0.3:
            # Keys for revives now and then, as a player buys them: without, the first few revives spend them all.
            command += ["--pref", f"TotalKeys={rng.randint(1, 5)}"]
        kill = rng.random() < args.kill_share
        begun = time.monotonic()
        with open(stderr_path, "wb") as err:
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=err)
            if kill:
                # A random moment of the session's wall time, from its first start to near its end, by the pace
                # the finished sessions have shown.
                limit = rng.uniform(0.02, 1.0) * (0.2 + seconds / pace)
                try:
                    process.wait(timeout=limit)
                    kill = False  # it finished first
                except subprocess.TimeoutExpired:
                    process.send_signal(signal.SIGKILL)
                    process.wait()
            else:
                process.wait(timeout=max(600.0, seconds * 10.0))
        spent = time.monotonic() - begun
        figures["wall_seconds"] += spent
        if not kill and spent > 0.5:
            pace = 0.7 * pace + 0.3 * (seconds / spent)
        figures["sessions"] += 1
        figures["killed"] += 1 if kill else 0
        with open(stderr_path, encoding="utf-8", errors="replace") as err:
            talk = err.read()

        what = f"session {session} ({' '.join(command[1:])}{', killed' if kill else ''})"
        if not kill and process.returncode != 0:
            failures.append(f"{what}: exit status {process.returncode}\n{talk[-3000:]}")
        for mark in SANITIZER_MARKS:
            if mark in talk:
                failures.append(f"{what}: sanitizer report\n{talk[-3000:]}")
                break
        for warning in PROFILE_WARNINGS:
            if warning in talk:
                failures.append(f"{what}: the profile was not found whole: {warning}\n{talk[-3000:]}")
                break

        log = events_of(events)
        last_prefs = None
        before_last = {}
        for event in log:
            kind = event.get("type")
            if kind == "prefs":
                key = event["key"]
                before_last = {key: expected.get(key, None)}
                expected[key] = event["value"]
                last_prefs = key
                figures["writes"] += 1
            elif kind == "phase":
                name = event.get("name")
                if name == "Intro":
                    figures["runs"] += 1
                elif name == "Dying":
                    figures["deaths"] += 1
                elif name == "ReviveOffer":
                    figures["revive_offers"] += 1
                elif name == "GameOver":
                    figures["game_overs"] += 1
                elif name == "Reloading":
                    figures["reloads"] += 1
                elif name == "Paused":
                    figures["pauses"] += 1
        if log:
            figures["game_seconds"] += max(float(e.get("t", 0.0)) for e in log)
        with open(replay, encoding="utf-8") as script:
            reached = float(log[-1].get("rt", 0.0)) if log else 0.0
            for line in script:
                words = line.split()
                if len(words) >= 3 and words[1] == "focus" and words[2] == "lost" and float(words[0]) <= reached:
                    figures["focus_losses"] += 1
        # A revive is an offer followed by the run going on.
        for i, event in enumerate(log[:-1]):
            if event.get("type") == "phase" and event.get("name") == "ReviveOffer":
                following = next((e for e in log[i + 1:] if e.get("type") == "phase"), None)
                if following and following.get("name") == "Running":
                    figures["revives"] += 1

        try:
            stored = read_profile(profile)
            figures["checks"] += 1
            for key, value in list(expected.items()):
                if key in stored and same_value(value, stored[key]):
                    continue
                # A kill may land inside the session's last write: that key alone may hold its value from before.
                if kill and key == last_prefs:
                    previous = before_last.get(key)
                    if previous is None and key not in stored:
                        del expected[key]
                        continue
                    if previous is not None and key in stored and same_value(previous, stored[key]):
                        expected[key] = previous
                        continue
                failures.append(f"{what}: \"{key}\" holds {stored.get(key, '(nothing)')!r}, the log says "
                                f"{value!r} was written")
        except (AssertionError, sqlite3.Error) as problem:
            failures.append(f"{what}: {problem}")

        if not failures and not args.keep:
            for path in (replay, events, stderr_path):
                if os.path.exists(path):  # a session killed early may not have opened its log yet
                    os.remove(path)
        print(f"session {session}: {seconds:g} s, run length {run_length}, {'killed' if kill else 'ended'}; "
              f"{figures['game_seconds']:.0f} s of game time so far", flush=True)

    # The last start: the game opens the profile without a word about it.
    final = subprocess.run([args.binary, "--headless", "--frames", "2", "--profile-dir", profile],
                           capture_output=True, text=True)
    if final.returncode != 0 or any(w in final.stderr for w in PROFILE_WARNINGS):
        failures.append(f"the last start: exit {final.returncode}\n{final.stderr[-3000:]}")

    figures["wall_seconds"] = round(time.monotonic() - started, 1)
    figures["game_seconds"] = round(figures["game_seconds"], 1)
    print(json.dumps(figures))
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    if args.keep or failures:
        print(f"work folder: {work}", file=sys.stderr)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
