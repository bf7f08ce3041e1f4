#!/usr/bin/python3
"""The web remote in a real browser (headless Chromium through Selenium) against matrixd on
matrix-sim, all on loopback: the names come from the alias file and follow a rename, an unnamed
port reads its default in the page's language; English and
both Chinese, the choice kept; a preset button recalls the preset; a tap and Take route and the
simulator receives the frame; one-tap mode routes with one tap; routes read from the device and
routes only sent are told apart; a route made by another client (matrixctl --server) appears
without a reload; the phone width has no horizontal scroll; the page reconnects by itself to a
restarted service; a lost device link shows in the status bar; the History view lists who changed
what, newest first, read anew when opened. With MATRIX_WEB_SCREENSHOTS=DIR it
leaves web-tablet.png and web-phone.png in DIR.

Usage: check_web_remote.py MATRIXD MATRIX_SIM MATRIXCTL
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from remote_session import PHONE, TABLET, browser, check, fail, set_width, start_matrixd, start_service, wait_until


INPUT_NAMES = ["Lectern PC", "Camera", "Laptop", "Media player", "Quad view"]
OUTPUT_NAMES = ["Projector L", "Projector R", "Stage monitor", "Confidence", "Lobby", "Stream", "Record", "Booth",
                "Wall 1", "Wall 2", "Wall 3", "Wall 4", "Wall 5", "Wall 6", "Wall 7", "Wall 8"]


def post(web_port, command, fields):
    body = json.dumps(fields).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{web_port}/api/{command}", data=body, method="POST")
    with urllib.request.urlopen(request) as answer:
        return json.loads(answer.read())


def name_ports(web_port):
    """Names as an operator gives them, through the API (saved to the alias file)."""
    for kind, names in (("input", INPUT_NAMES), ("output", OUTPUT_NAMES)):
        for port, name in enumerate(names, 1):
            if not post(web_port, "label.set", {"kind": kind, "port": port, "name": name})["ok"]:
                fail(f"label.set {kind} {port} was refused")


def prepare_room(web_port):
    """A 2 x 2 wall and two presets, saved through the API before the page opens."""
    for command, fields in (("wall", {"rows": 2, "columns": 2, "rowGap": 0, "columnGap": 0}),
                            ("preset.save", {"name": "Lecture"}),
                            ("route", {"input": 2, "outputs": [1, 2]}),
                            ("preset.save", {"name": "Panel talk"})):
        if not post(web_port, command, fields)["ok"]:
            fail(f"{command} {fields} was not done")


def preset_recalled(driver, sim):
    buttons = [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#presets button")]
    check(buttons == ["Lecture", "Panel talk"], f"the presets are buttons: {buttons}")
    mark = len(sim.lines)
    driver.find_element(By.CSS_SELECTOR, '[data-preset="Lecture"]').click()
    sim.wait_for(r"outputs 1-2 now show input 1", mark)
    wait_until(driver, shows_route(1, 1), "output 1 back on input 1 after the recall")
    print("ok: a tap on a preset recalled it on the device")


def presets_followed(driver, web_port):
    """A preset saved, renamed and deleted by another client shows on the page without a reload."""
    def buttons(d):  # read in one step: the buttons are drawn anew on every announcement
        return d.execute_script("return [...document.querySelectorAll('#presets button')].map(b => b.textContent)")
    for command, fields, expected in (("preset.save", {"name": "Encore"}, ["Lecture", "Panel talk", "Encore"]),
                                      ("preset.rename", {"name": "Encore", "to": "Curtain call"},
                                       ["Lecture", "Panel talk", "Curtain call"]),
                                      ("preset.delete", {"name": "Curtain call"}, ["Lecture", "Panel talk"])):
        if not post(web_port, command, fields)["ok"]:
            fail(f"{command} {fields} was refused")
        wait_until(driver, lambda d, e=expected: buttons(d) == e, f"the preset buttons {expected} after {command}")
    print("ok: presets saved, renamed and deleted elsewhere show at once")


def names_shown(driver):
    header = driver.find_element(By.CSS_SELECTOR, '[data-choose-input="1"]').text
    check("Lectern PC" in header, f"the grid names input 1 as the alias file does: {header!r}")


def rename_followed(driver, web_port):
    post(web_port, "label.set", {"kind": "output", "port": 2, "name": "Side screen"})
    row = lambda d: d.find_element(By.CSS_SELECTOR, '[data-choose-output="2"]').text
    wait_until(driver, lambda d: "Side screen" in row(d), "output 2 renamed by another client")
    print("ok: a rename by another client shows without a reload")
    post(web_port, "label.set", {"kind": "output", "port": 2, "name": OUTPUT_NAMES[1]})


def unnamed_follows_language(driver, web_port):
    """A port whose name is cleared shows its default, in the page's own language."""
    post(web_port, "label.set", {"kind": "output", "port": 2, "name": ""})
    post(web_port, "label.set", {"kind": "input", "port": 5, "name": ""})
    # Read in one step: the grid is drawn anew on every announcement, so an element found may be gone.
    text = lambda d, selector: d.execute_script(f"return document.querySelector('{selector}').textContent")
    row = lambda d: text(d, '[data-choose-output="2"]')
    quad = lambda d: text(d, '[data-choose-input="5"]')
    for value, output, input_ in (("en", "Output 2", "4 Channels"), ("zh_CN", "输出 2", "4 通道"),
                                  ("zh_TW", "輸出 2", "4 通道")):
        Select(driver.find_element(By.ID, "language")).select_by_value(value)
        wait_until(driver, lambda d: row(d) == "2 " + output and quad(d).endswith(input_),
                   f"{value}: unnamed output 2 reading {output} and unnamed input 5 {input_}")
        print(f"ok: {value}: unnamed output 2 reads {row(driver)!r}, unnamed input 5 {quad(driver)!r}")
    names_shown(driver)  # a name of its own stays in every language
    Select(driver.find_element(By.ID, "language")).select_by_value("en")
    post(web_port, "label.set", {"kind": "output", "port": 2, "name": OUTPUT_NAMES[1]})
    post(web_port, "label.set", {"kind": "input", "port": 5, "name": INPUT_NAMES[4]})
    wait_until(driver, lambda d: OUTPUT_NAMES[1] in row(d), "output 2 named again")
    print("ok: an unnamed port reads its default in English, Simplified and Traditional Chinese")


def language_kept(driver):
    """Both Chinese tables are there, and the choice outlives a reload."""
    for value, take in (("zh_CN", "执行"), ("zh_TW", "執行")):
        Select(driver.find_element(By.ID, "language")).select_by_value(value)
        check(driver.find_element(By.ID, "take").text == take, f"{value}: the Take button reads {take}")
    driver.refresh()
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "td.current"), "the routes after the reload")
    check(driver.find_element(By.ID, "take").text == "執行", "the language chosen is kept across a reload")
    Select(driver.find_element(By.ID, "language")).select_by_value("en")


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
    check("assumed" in cell_class(driver, 4, 3), "a route sent but not read back is marked as assumed")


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


def history_items(driver):
    return driver.execute_script("return [...document.querySelectorAll('#historyList li')].map(li => li.textContent)")


def history_shown(driver, web_port):
    """The History view lists who changed what, newest first, read anew each time it is opened."""
    summary = driver.find_element(By.CSS_SELECTOR, "#history summary")
    summary.click()
    wait_until(driver, lambda d: len(history_items(d)) >= 2, "the history")
    items = history_items(driver)
    check("control" in items[0] and "route input=2 outputs=[7]" in items[0],
          f"the newest change first, matrixctl's route through the control port: {items[0]!r}")
    check(any("web 127.0.0.1" in item and "route input=3 outputs=[4,9]" in item for item in items),
          f"the page's own Take is there with its client: {items}")
    summary.click()  # closed, a change made meanwhile, opened again: it is read anew
    post(web_port, "audio", {"audio": 2})
    summary.click()
    wait_until(driver, lambda d: "audio audio=2" in history_items(d)[0], "the history read again when opened")
    for value, title in (("zh_CN", "操作记录"), ("zh_TW", "操作紀錄"), ("en", "History")):
        Select(driver.find_element(By.ID, "language")).select_by_value(value)
        check(summary.text == title, f"{value}: the view is called {title}: {summary.text!r}")
    summary.click()
    print("ok: the History view lists the changes, newest first, in the three languages, read anew when opened")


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


def service_restarted(driver, programs, matrixd, sim_port, workdir, web_port):
    """The page notices the service gone and finds it again by itself, without a reload."""
    programs[1].stop()
    link = lambda d: d.find_element(By.ID, "link")
    wait_until(driver, lambda d: "Service" in link(d).text, "the service gone")
    programs[1], _, _ = start_matrixd(matrixd, sim_port, workdir, web_port)
    wait_until(driver, lambda d: "up" in link(d).get_attribute("class"), "the link up again after the restart")
    print("ok: the page reconnected by itself to a restarted service")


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
        sim, sim_port, service, control_port, web_port = start_service(matrixd, matrix_sim, workdir)
        programs += [sim, service]
        name_ports(web_port)
        prepare_room(web_port)
        driver = browser(os.path.join(workdir, "profile"))
        set_width(driver, TABLET)
        driver.get(f"http://127.0.0.1:{web_port}/")
        wait_until(driver, lambda d: "up" in d.find_element(By.ID, "link").get_attribute("class"), "the link up")
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "td.current"), "the routes")
        check(len(driver.find_elements(By.CSS_SELECTOR, "td.current.reported")) == 16,
              "the grid marks the route of all 16 outputs as read from the device")
        names_shown(driver)
        rename_followed(driver, web_port)
        unnamed_follows_language(driver, web_port)
        language_kept(driver)
        preset_recalled(driver, sim)
        presets_followed(driver, web_port)
        tap_and_take(driver, sim)
        one_tap(driver, sim)
        other_client(driver, matrixctl, control_port, workdir)
        history_shown(driver, web_port)
        screenshots(driver)
        no_horizontal_scroll(driver)
        service_restarted(driver, programs, matrixd, sim_port, workdir, web_port)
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
