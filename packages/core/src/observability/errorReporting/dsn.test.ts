import { describe, expect, it } from "vitest";

import { parseDsn } from "./dsn";
import { parseStackFrames } from "./stackFrames";

describe("parseDsn", () => {
  it.each([
    [
      "https://pub@reports.example.com/42",
      "https://reports.example.com/api/42/envelope/?sentry_key=pub&sentry_version=7",
    ],
    [
      "http://k@127.0.0.1:9000/base/7",
      "http://127.0.0.1:9000/base/api/7/envelope/?sentry_key=k&sentry_version=7",
    ],
  ])("%s posts to %s", (dsn, url) => {
    expect(parseDsn(dsn)?.envelopeUrl).toBe(url);
  });

  it.each([
    [""],
    ["   "],
    [undefined],
    ["not a url"],
    ["https://reports.example.com/42"],
    ["https://k@host/x"],
    ["ftp://k@host/1"],
  ])("turns reporting off for %j", (dsn) => {
    expect(parseDsn(dsn)).toBeNull();
  });
});

describe("parseStackFrames", () => {
  it("reads both stack forms, outermost call first", () => {
    const stack = [
      "TypeError: x is undefined",
      "    at renderRow (app://localhost/assets/App-1.js:10:5)",
      "    at app://localhost/assets/index-2.js:3:1",
      "main@app://localhost/assets/main.js:7:9",
    ].join("\n");
    expect(parseStackFrames(stack)).toEqual([
      { function: "main", filename: "app://localhost/assets/main.js", lineno: 7, colno: 9, in_app: true },
      { filename: "app://localhost/assets/index-2.js", lineno: 3, colno: 1, in_app: true },
      {
        function: "renderRow",
        filename: "app://localhost/assets/App-1.js",
        lineno: 10,
        colno: 5,
        in_app: true,
      },
    ]);
  });
});
