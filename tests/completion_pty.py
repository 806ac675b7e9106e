#!/usr/bin/env python3
"""The completions as a user meets them: typed into an interactive bash
through a pseudo-terminal, TAB pressed, the line run. Each program is a
shell function there that prints the words bash parsed, so what TAB put on
the line is read back exactly. Tried with bash-completion loaded (where it
is installed) and without it. Exits 77 (skipped) where no pseudo-terminal
can be had.

Needs: COMPLETIONS (the folder of the completion scripts)."""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

# (what is typed before TAB, the words the line then holds)
ROWS = [
    ("chromasweep-headless --png sun\\ s", ["--png", "sun set.png"]),
    ("chromasweep-headless --png my\\ file.", ["--png", "my file.png"]),
    ("chromasweep-headless --png 'my file.", ["--png", "my file.png"]),
    ("chromasweep-headless --png a*", ["--png", "a*b.png"]),
    ("chromasweep-headless --png it", ["--png", "it's.png"]),
    ("chromasweep-headless --png \\$", ["--png", "$(touch made).png"]),
    ("chromasweep-headless --video=sun", ["--video=sun set.png"]),
    ("chromasweep-headless --frames fol", ["--frames", "folder with space/"]),
    ("chromasweep-headless --gen", ["--generations"]),
    ("chromasweep-saver -ro", ["-root"]),
    ("chromasweep-saver --ro", ["--root"]),
    ("chromasweep --ca", ["--calm"]),
]
FILES = ["sun set.png", "my file.png", "my files", "a*b.png", "it's.png", "$(touch made).png"]


# What was read past the last marker: the next read_until starts with it
# (a loaded machine hands the output over in fewer, larger pieces).
pending = {}


def read_until(fd, marker, timeout=10.0):
    """What fd gives up to and including marker; the rest is kept."""
    out = pending.pop(fd, b"")
    end = time.time() + timeout
    while marker not in out:
        left = end - time.time()
        if left <= 0:
            raise TimeoutError(out.decode(errors="replace"))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    at = out.find(marker)
    if at >= 0:
        pending[fd] = out[at + len(marker):]
        out = out[:at + len(marker)]
    return out


def session(work, loadbashcompletion):
    # Now and then a bash on a fresh terminal drops what is typed while it
    # sets the terminal up, and waits for ever (seen with no controlling
    # terminal above): the session is started again.
    for attempt in range(3):
        failures = onesession(work, loadbashcompletion)
        if not failures or "stopped answering" not in failures[0]:
            return failures
    return failures


def onesession(work, loadbashcompletion):
    rc = os.path.join(work, "rc")
    with open(rc, "w") as f:
        f.write("PS1='READY> '\nunset PROMPT_COMMAND\nbind 'set bell-style none'\n")
        f.write("bind 'set show-all-if-ambiguous off'\n")
        if loadbashcompletion:
            f.write(". /usr/share/bash-completion/bash_completion\n")
        for name in ("chromasweep", "chromasweep-headless", "chromasweep-saver"):
            f.write(". '%s/%s'\n" % (os.environ["COMPLETIONS"], name))
            f.write("%s() { printf 'WORD<%%s>\\n' \"$@\"; echo END; }\n" % name)
    try:
        pid, fd = pty.fork()
    except OSError as e:
        print("skipped: no pseudo-terminal here (%s)" % e)
        sys.exit(77)
    if pid == 0:
        os.chdir(os.path.join(work, "here"))
        os.environ["TERM"] = "dumb"
        os.environ["INPUTRC"] = "/dev/null"
        os.execvp("bash", ["bash", "--noprofile", "--rcfile", rc, "-i"])
    failures = []
    try:
        read_until(fd, b"READY> ", 5.0)
        typed = "(starting)"
        for typed, want in ROWS:
            time.sleep(0.1)  # (readline sets the terminal up after the prompt)
            os.write(fd, typed.encode() + b"\t")
            time.sleep(0.3)
            os.write(fd, b"\n")
            out = read_until(fd, b"END").decode(errors="replace")
            read_until(fd, b"READY> ")
            got = [line[line.index("WORD<") + 5:line.rindex(">")]
                   for line in out.splitlines() if "WORD<" in line and "printf" not in line]
            if got != want:
                failures.append("%r then TAB gave %r, not %r" % (typed, got, want))
    except TimeoutError as e:
        failures.append("bash stopped answering at %r; it showed: %r" % (typed, str(e)[-300:]))
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(fd)
        pending.pop(fd, None)
    if os.path.exists(os.path.join(work, "here", "made")):
        failures.append("a name's $(...) was run")
    return failures


def main():
    work = tempfile.mkdtemp()
    try:
        here = os.path.join(work, "here")
        os.mkdir(here)
        for name in FILES:
            open(os.path.join(here, name), "w").close()
        os.mkdir(os.path.join(here, "folder with space"))
        kinds = [False]
        if os.path.exists("/usr/share/bash-completion/bash_completion"):
            kinds.append(True)
        else:
            print("without bash-completion only: it is not installed")
        failures = []
        for kind in kinds:
            for f in session(work, kind):
                failures.append(("with" if kind else "without") + " bash-completion: " + f)
        for f in failures:
            print("FAIL: " + f)
        if not failures:
            print("ok")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work)


sys.exit(main())
