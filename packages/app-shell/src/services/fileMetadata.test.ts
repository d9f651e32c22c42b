import { describe, expect, it } from "vitest";

import { registerFileMetadata, statFile } from "./fileMetadata";

describe("statFile", () => {
  it("names the missing registration, then uses the registered reader", async () => {
    expect(() => statFile("/a")).toThrow(
      "[app-shell] statFile not registered — call registerFileMetadata() in bootstrap",
    );
    registerFileMetadata(async (path) => ({ contentType: "text/plain", size: 3, name: path.slice(1) }));
    await expect(statFile("/a")).resolves.toEqual({ contentType: "text/plain", size: 3, name: "a" });
  });
});
