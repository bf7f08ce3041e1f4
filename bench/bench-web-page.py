#!/usr/bin/python3
"""Figures of the web remote in headless Chromium against matrixd on matrix-sim (loopback): page
load to interactive (navigation start to the frame that shows the first state, the grid filled)
and a change reaching the page (the WebSocket message to the frame that shows it), as the page
itself notes them (window.remoteTimings). Prints figures; passes or fails nothing.

Usage: bench-web-page.py MATRIXD MATRIX_SIM [RUNS]
"""
import json
import os
import shutil
import statistics
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from remote_session import TABLET, browser, set_width, start_service  # noqa: E402

WAIT_S = 20


def wait_for(driver, script):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise SystemExit(f"bench-web-page: the page never answered {script!r}")


def page_loads(driver, url, runs):
    loads = []
    for _ in range(runs + 1):
        driver.get(url)
        loads.append(wait_for(driver, "return window.remoteTimings && window.remoteTimings.firstState"))
    return loads[1:]  # the first load fills the browser's caches


def changes(driver, web_port, runs):
    for k in range(runs):
        before = driver.execute_script("return window.remoteTimings.changes.length")
        body = json.dumps({"input": 2 + k % 2, "outputs": [1]}).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{web_port}/api/route", data=body, method="POST")
        urllib.request.urlopen(request).read()
        wait_for(driver, f"return window.remoteTimings.changes.length > {before}")
    return driver.execute_script("return window.remoteTimings.changes")[-runs:]


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    matrixd, matrix_sim = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    workdir = tempfile.mkdtemp(prefix="bench-web-page-")
    programs, driver = [], None
    try:
        sim, _, service, _, web_port = start_service(matrixd, matrix_sim, workdir)
        programs += [sim, service]
        driver = browser(os.path.join(workdir, "profile"))
        set_width(driver, TABLET)
        loads = page_loads(driver, f"http://127.0.0.1:{web_port}/", runs)
        print(f"Web page (headless Chromium, {TABLET[0]} px wide, matrixd on matrix-sim, loopback):")
        print(f"page load to interactive: median {statistics.median(loads):.1f} ms, "
              f"min {min(loads):.1f}, max {max(loads):.1f} ({runs} loads)")
        repaint = changes(driver, web_port, runs)
        print(f"a change reaching the page (WebSocket message to the frame showing it): median "
              f"{statistics.median(repaint):.1f} ms, min {min(repaint):.1f}, max {max(repaint):.1f} ({runs} changes)")
    finally:
        if driver:
            driver.quit()
        for program in programs:
            program.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
