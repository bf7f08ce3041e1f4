"""What the web remote's browser test and benchmark share: the simulator and matrixd run as
programs on loopback with ports the system chooses, and headless Chromium driven by Selenium."""
import os
import re
import shutil
import subprocess
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 20  # how long a condition may take before the run fails: a bound for hangs, not a speed goal
TABLET = (768, 1024)
PHONE = (375, 812)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


class Program:
    """A program whose output lines are collected as they come, ended when the run ends."""

    def __init__(self, arguments, cwd):
        self.lines = []
        self.process = subprocess.Popen(arguments, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def wait_for(self, pattern, start=0):
        """The first match of pattern in a line from index start on; fails the run on timeout."""
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            for line in self.lines[start:]:
                found = re.search(pattern, line)
                if found:
                    return found
            time.sleep(0.05)
        fail(f"no line matching {pattern!r} from {self.process.args[0]}; it printed:\n" + "\n".join(self.lines))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def check(condition, message):
    if not condition:
        fail(message)
    print("ok:", message)


def wait_until(driver, condition, what):
    try:
        return WebDriverWait(driver, WAIT_S, poll_frequency=0.02).until(lambda d: condition(d))
    except Exception:  # the timeout says what was awaited, not Selenium's trace
        fail(f"the page never showed {what}")


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--lang=en-US"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)


def set_width(driver, size):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": size == PHONE})


def start_matrixd(matrixd, sim_port, workdir, web_port="0"):
    """matrixd on the simulator; returns it with its control and web ports."""
    service = Program([os.path.abspath(matrixd), "--tcp", f"127.0.0.1:{sim_port}", "--workdir", workdir,
                       "--videohub-port", "0", "--control-port", "0", "--http-port", str(web_port),
                       "--poll-seconds", "0"], workdir)
    listening = service.wait_for(r"listening on .*").group(0)
    control_port = re.search(r":(\d+) \(control\)", listening).group(1)
    web_port = re.search(r":(\d+) \(web\)", listening).group(1)
    return service, control_port, web_port


def start_service(matrixd, matrix_sim, workdir):
    """The simulator and matrixd on it; returns them with the simulator's port and matrixd's
    control and web ports."""
    sim = Program([os.path.abspath(matrix_sim), "--port", "0"], workdir)
    sim_port = sim.wait_for(r"listening on TCP 127\.0\.0\.1:(\d+)").group(1)
    service, control_port, web_port = start_matrixd(matrixd, sim_port, workdir)
    return sim, sim_port, service, control_port, web_port
