"""The screen a native program leaves in a real terminal (tmux, 80 x 25) after a key script: the reference
that the browser's terminal is compared with.

Reads a JSON script on standard input and writes the screen's rows as JSON:
  {"program": "pi_polygon", "args": [], "steps": [{"keys": ["Space"], "text": "     2"}, ...]}
Each step sends its keys (tmux key names, or {"literal": "..."}) and then waits until the screen shows
`text`; the last step's keys must end the program.  "files" names files the program writes in its
folder; their bytes come back base64-encoded.  "env" adds to the terminal's environment (a locale).
"""
import base64
import json
import os
import shlex
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from terminal import Terminal, program  # noqa: E402


def main():
    script = json.load(sys.stdin)
    command = " ".join(shlex.quote(word) for word in [program(script["program"])] + script.get("args", []))
    term = Terminal(command, env=script.get("env"))
    try:
        for step in script["steps"]:
            for key in step.get("keys", []):
                if isinstance(key, dict):
                    term.type(key["literal"])
                else:
                    term.send(key)
            if step.get("text"):
                term.wait_for_text(step["text"], timeout=30)
        code = term.exit_code(timeout=30)
        files = {}
        for name in script.get("files", []):
            with open(os.path.join(term.dir, name), "rb") as f:
                files[name] = base64.b64encode(f.read()).decode()
        json.dump({"rows": term.screen(), "exit": code, "cursor": term.cursor(), "files": files}, sys.stdout)
    finally:
        term.close()


if __name__ == "__main__":
    main()
