#!/usr/bin/python3
"""The web remote in a real browser (headless Chromium through Selenium) against matrixd on
matrix-sim, all on loopback: a tap and Take route and the simulator receives the frame, one-tap
mode routes with one tap, a route made by another client (matrixctl --server) appears on the page
without a reload, the phone width has no horizontal scroll, a lost device link shows in the status
bar. With MATRIX_WEB_SCREENSHOTS=DIR it leaves web-tablet.png and web-phone.png in DIR.

Usage: check_web_remote.py MATRIXD MATRIX_SIM MATRIXCTL
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 20  # how long a condition may take before the run fails: a bound for hangs, not a speed goal
TABLET = (768, 1024)
PHONE = (375, 812)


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


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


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


def cell_class(driver, output, input_):
    cell = driver.find_element(By.CSS_SELECTOR, f'td[data-output="{output}"][data-input="{input_}"]')
    return cell.get_attribute("class") or ""


def shows_route(output, input_):
    return lambda d: "current" in cell_class(d, output, input_)


def tap_and_take(driver, sim):
    mark = len(sim.lines)
    driver.find_element(By.CSS_SELECTOR, '[data-choose-input="3"]').click()
    driver.find_element(By.CSS_SELECTOR, '[data-choose-output="4"]').click()
    driver.find_element(By.CSS_SELECTOR, '[data-choose-output="9"]').click()
    driver.find_element(By.ID, "take").click()
    sim.wait_for(r"outputs 4, 9 now show input 3", mark)
    print("ok: input 3, outputs 4 and 9, Take: the simulator received the route table")
    wait_until(driver, shows_route(4, 3), "output 4 on input 3")
    check("reported" in cell_class(driver, 4, 3) or "assumed" in cell_class(driver, 4, 3),
          "the page marks the new route as reported or assumed")


def one_tap(driver, sim):
    mark = len(sim.lines)
    driver.find_element(By.ID, "onetap").click()
    driver.find_element(By.CSS_SELECTOR, 'td[data-output="12"][data-input="5"] button').click()
    sim.wait_for(r"output 12 now shows input 5", mark)
    print("ok: one-tap mode: one tap routed input 5 to output 12")
    driver.find_element(By.ID, "onetap").click()


def other_client(driver, matrixctl, control_port, workdir):
    started = time.monotonic()
    subprocess.run([matrixctl, "--server", f"127.0.0.1:{control_port}", "route", "2", "7"], cwd=workdir, check=True,
                   stdout=subprocess.DEVNULL)
    wait_until(driver, shows_route(7, 2), "output 7 on input 2 after matrixctl routed it")
    print(f"ok: a route made by matrixctl --server appeared on the page "
          f"({(time.monotonic() - started) * 1000:.0f} ms after matrixctl started)")


def no_horizontal_scroll(driver):
    set_width(driver, PHONE)
    wait_until(driver, lambda d: d.execute_script("return window.innerWidth") == PHONE[0], "the phone width")
    widths = driver.execute_script(
        "return [document.documentElement.scrollWidth, document.documentElement.clientWidth]")
    check(widths[0] <= widths[1], f"no horizontal scroll at {PHONE[0]} px (content {widths[0]} px wide)")


def screenshots(driver):
    folder = os.environ.get("MATRIX_WEB_SCREENSHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    for name, size in (("web-tablet.png", TABLET), ("web-phone.png", PHONE)):
        set_width(driver, size)
        time.sleep(0.3)  # a laid-out frame, not a half-drawn one
        driver.save_screenshot(os.path.join(folder, name))
        print("screenshot:", os.path.join(folder, name))


def link_lost(driver, sim):
    sim.stop()
    link = lambda d: d.find_element(By.ID, "link")
    wait_until(driver, lambda d: "down" in link(d).get_attribute("class"), "the lost device link")
    check("down" in link(driver).text, f"the status bar says the link is down: {link(driver).text!r}")


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    matrixd, matrix_sim, matrixctl = sys.argv[1:]
    workdir = tempfile.mkdtemp(prefix="web-remote-")
    programs = []
    driver = None
    try:
        sim = Program([matrix_sim, "--port", "0"], workdir)
        programs.append(sim)
        sim_port = sim.wait_for(r"listening on TCP 127\.0\.0\.1:(\d+)").group(1)
        service = Program([matrixd, "--tcp", f"127.0.0.1:{sim_port}", "--workdir", workdir, "--videohub-port", "0",
                           "--control-port", "0", "--http-port", "0", "--poll-seconds", "0"], workdir)
        programs.append(service)
        listening = service.wait_for(r"listening on .*").group(0)
        control_port = re.search(r":(\d+) \(control\)", listening).group(1)
        web_port = re.search(r":(\d+) \(web\)", listening).group(1)
        driver = browser(os.path.join(workdir, "profile"))
        set_width(driver, TABLET)
        driver.get(f"http://127.0.0.1:{web_port}/")
        wait_until(driver, lambda d: "up" in d.find_element(By.ID, "link").get_attribute("class"), "the link up")
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "td.current"), "the routes")
        check(len(driver.find_elements(By.CSS_SELECTOR, "td.current")) == 16, "the grid marks the route of all 16 outputs")
        tap_and_take(driver, sim)
        one_tap(driver, sim)
        other_client(driver, matrixctl, control_port, workdir)
        screenshots(driver)
        no_horizontal_scroll(driver)
        link_lost(driver, sim)
    finally:
        if driver:
            driver.quit()
        for program in programs:
            program.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
