#!/usr/bin/python3
"""The web remote in a real browser (headless Chromium through Selenium) against matrixd on
matrix-sim, all on loopback: a tap and Take route and the simulator receives the frame, one-tap
mode routes with one tap, a route made by another client (matrixctl --server) appears on the page
without a reload, the phone width has no horizontal scroll, a lost device link shows in the status
bar. With MATRIX_WEB_SCREENSHOTS=DIR it leaves web-tablet.png and web-phone.png in DIR.

Usage: check_web_remote.py MATRIXD MATRIX_SIM MATRIXCTL
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

from remote_session import PHONE, TABLET, browser, check, fail, set_width, start_service, wait_until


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
        sim, service, control_port, web_port = start_service(matrixd, matrix_sim, workdir)
        programs += [sim, service]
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
