// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import { beforeEach, describe, expect, it } from "vitest";

const source = readFileSync(resolve(import.meta.dirname, "../../public/bootGuard.js"), "utf8");
const scope = window as Window & { __corvantaBootError?: unknown };

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  // A classic script, run the way the page runs it: in the page's global scope.
  window.eval(source);
});

const panels = () => [...document.querySelectorAll("pre")].map((pre) => pre.textContent);

function fail(error: Error | null, init: ErrorEventInit = {}) {
  window.dispatchEvent(new ErrorEvent("error", { error, message: error?.message ?? "", ...init }));
}

describe("the boot guard", () => {
  it("paints the first error with its stack and where it happened", () => {
    const error = new SyntaxError("Unexpected token '<'");
    fail(error, { filename: "app://localhost/assets/index.js", lineno: 1, colno: 14 });
    fail(new Error("second"));
    expect(scope.__corvantaBootError).toBe(error);
    expect(panels()).toEqual([
      `Corvanta could not start.\n\n${error.stack}\n\napp://localhost/assets/index.js:1:14`,
    ]);
  });

  it("paints a script that failed to load", () => {
    const script = document.createElement("script");
    script.src = "/assets/index-missing.js";
    document.body.append(script);
    script.dispatchEvent(new Event("error"));
    expect(panels()).toEqual([
      "Corvanta could not start.\n\nFailed to load script http://localhost:3000/assets/index-missing.js",
    ]);
  });

  it("ignores another origin's script failing as a bare script error", () => {
    fail(null, { message: "Script error." });
    expect(panels()).toEqual([]);
    expect(scope.__corvantaBootError).toBeNull();
  });

  it("ignores other resources and stands down once the application has drawn", () => {
    const image = document.createElement("img");
    document.body.append(image);
    image.dispatchEvent(new Event("error"));
    document.getElementById("root")?.append(document.createElement("div"));
    fail(new Error("after mount"));
    expect(panels()).toEqual([]);
    expect(scope.__corvantaBootError).toBeNull();
  });
});
