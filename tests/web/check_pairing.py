#!/usr/bin/python3
"""Pairing a tablet in a real browser (headless Chromium through Selenium) against matrixd on
matrix-sim. matrixd listens on 127.0.0.2, standing for the room's network: a browser there without
a token gets the sign-in page (in the page's languages), a wrong code is refused with the reason,
the code from "matrixd --pair" pairs it (the page then is the remote, its token an HttpOnly cookie
the script cannot read), the new client is an operator in the client list (raw bytes refused, a
route taken), and the same code does not pair a second browser.

Usage: check_pairing.py MATRIXD MATRIX_SIM
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from remote_session import TABLET, Program, browser, check, fail, set_width, wait_until

ROOM = "127.0.0.2"


def start_in_the_room(matrixd, matrix_sim, workdir):
    sim = Program([os.path.abspath(matrix_sim), "--port", "0"], workdir)
    sim_port = sim.wait_for(r"listening on TCP 127\.0\.0\.1:(\d+)").group(1)
    service = Program([os.path.abspath(matrixd), "--tcp", f"127.0.0.1:{sim_port}", "--workdir", workdir,
                       "--listen", ROOM, "--videohub-port", "0", "--control-port", "0", "--http-port", "0",
                       "--poll-seconds", "0"], workdir)
    listening = service.wait_for(r"listening on .*").group(0)
    web_port = re.search(r":(\d+) \(web\)", listening).group(1)
    return sim, sim_port, service, web_port


def pairing_code(matrixd, sim_port, workdir, web_port):
    run = subprocess.run([os.path.abspath(matrixd), "--tcp", f"127.0.0.1:{sim_port}", "--pair"], cwd=workdir,
                         capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        fail(f"matrixd --pair failed: {run.stderr}")
    code = re.search(r"Pairing code: (\d{3}) (\d{3})", run.stdout)
    check(code is not None, "matrixd --pair prints a six-digit code")
    check(f"http://{ROOM}:{web_port}/" in run.stdout, "matrixd --pair names the page's address")
    check("\u2588" in run.stdout, "matrixd --pair draws the address's QR code")
    return code.group(1) + code.group(2)


def sign_in(driver, code, name):
    driver.find_element(By.ID, "code").clear()
    driver.find_element(By.ID, "code").send_keys(code)
    driver.find_element(By.ID, "name").clear()
    driver.find_element(By.ID, "name").send_keys(name)
    driver.find_element(By.ID, "submit").click()


def error_shown(driver, text):
    wait_until(driver, lambda d: text in d.find_element(By.ID, "error").text, f"the error {text!r}")


def api(driver, command, fields):
    """A command sent by the page's own script (with the browser's cookies): status and answer."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('/api/' + arguments[0], {method: 'POST', headers: {'Content-Type': 'application/json'},"
        " body: JSON.stringify(arguments[1])})"
        ".then(r => r.json().then(j => done([r.status, j])))", command, fields)


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    matrixd, matrix_sim = sys.argv[1:]
    workdir = tempfile.mkdtemp(prefix="web-pairing-")
    os.environ["XDG_RUNTIME_DIR"] = workdir  # matrixd --pair finds this service's local socket only
    programs, drivers = [], []
    try:
        sim, sim_port, service, web_port = start_in_the_room(matrixd, matrix_sim, workdir)
        programs += [sim, service]
        page = f"http://{ROOM}:{web_port}/"
        driver = browser(os.path.join(workdir, "tablet"))
        drivers.append(driver)
        set_width(driver, TABLET)

        driver.get(page)
        wait_until(driver, lambda d: d.find_elements(By.ID, "code"), "the sign-in page")
        check(driver.title == "Pair this device", "a browser without a token is asked for a pairing code")
        Select(driver.find_element(By.ID, "language")).select_by_value("zh_TW")
        check(driver.title == "配對此裝置", "the sign-in page speaks Traditional Chinese")
        Select(driver.find_element(By.ID, "language")).select_by_value("en")
        check(driver.execute_script("return document.cookie") == "", "the page holds no token before pairing")

        code = pairing_code(matrixd, sim_port, workdir, web_port)
        wrong = "000000" if code != "000000" else "000001"
        sign_in(driver, wrong, "Stage tablet")
        error_shown(driver, "wrong or has expired")
        print("ok: a wrong code is refused with the reason")

        sign_in(driver, code, "Stage tablet")
        wait_until(driver, lambda d: d.find_elements(By.ID, "grid"), "the remote after pairing")
        wait_until(driver, lambda d: "up" in d.find_element(By.ID, "link").get_attribute("class"), "the link up")
        check(driver.execute_script("return document.cookie") == "", "the token is a cookie the page's script cannot read")
        listed = subprocess.run([os.path.abspath(matrixd), "--workdir", workdir, "--list-clients"], capture_output=True,
                                text=True, timeout=30).stdout
        check(listed.startswith("Stage tablet\toperator\t"), f"the tablet is an operator of the client list: {listed!r}")

        status, answer = api(driver, "send-hex", {"hex": "C5 3A 03"})
        check(status == 403 and "engineer" in answer.get("error", ""), f"an operator may not send raw bytes: {status} {answer}")
        mark = len(sim.lines)
        status, answer = api(driver, "route", {"input": 3, "outputs": [2]})
        check(status == 200 and answer.get("ok"), f"an operator routes: {status} {answer}")
        sim.wait_for(r"output 2 now shows input 3|outputs? .*2.* now show input 3", mark)

        other = browser(os.path.join(workdir, "phone"))
        drivers.append(other)
        other.get(page)
        wait_until(other, lambda d: d.find_elements(By.ID, "code"), "the sign-in page in a second browser")
        sign_in(other, code, "Phone")
        error_shown(other, "wrong or has expired")
        print("ok: a code pairs one device only")
    finally:
        for d in drivers:
            d.quit()
        for p in programs:
            p.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
