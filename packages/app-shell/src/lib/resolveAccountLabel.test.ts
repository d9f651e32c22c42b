import { describe, expect, it, vi } from "vitest";

import { resolveAccountLabel } from "./resolveAccountLabel";

const unreachable = vi.fn<typeof fetch>(() => Promise.reject(new TypeError("Failed to fetch")));

function answering(body: unknown) {
  return vi.fn<typeof fetch>(() => Promise.resolve(new Response(JSON.stringify(body), { status: 200 })));
}

const SERVICE = "https://names.example.test";

describe("resolveAccountLabel", () => {
  it.each([
    ["ada@googlemail.com", "Gmail"],
    ["ada@mail.example.org", "Example"],
    ["ada@dept.acme.co.uk", "Acme"],
    ["ada@ACME.COM ", "Acme"],
    ["ada@me.com", "iCloud"],
    ["ada@localhost", "Localhost"],
    ["ada@", "Account"],
    ["no-domain", "Account"],
  ])("%s with the lookup service unreachable → %s", async (email, label) => {
    await expect(resolveAccountLabel(email, unreachable, SERVICE)).resolves.toBe(label);
  });

  it("prefers the suggestion whose domain is the candidate, else the first", async () => {
    const exact = answering([
      { name: "Other Co", domain: "other.test" },
      { name: "Acme Rockets", domain: "acme.test" },
    ]);
    await expect(resolveAccountLabel("ada@acme.test", exact, SERVICE)).resolves.toBe("Acme Rockets");
    expect(String(exact.mock.calls[0]?.[0])).toMatch(/\/v1\/companies\/suggest\?query=acme\.test$/);
    await expect(
      resolveAccountLabel("ada@acme.test", answering([{ name: "Other Co", domain: "x.test" }]), SERVICE),
    ).resolves.toBe("Other Co");
  });

  it("falls back to the domain's name on an empty or malformed answer", async () => {
    await expect(resolveAccountLabel("ada@acme.test", answering([]), SERVICE)).resolves.toBe("Acme");
    await expect(resolveAccountLabel("ada@acme.test", answering({ error: "x" }), SERVICE)).resolves.toBe(
      "Acme",
    );
  });

  it("never asks the service for a well-known provider", async () => {
    const fetchFn = answering([{ name: "Wrong", domain: "gmail.com" }]);
    await expect(resolveAccountLabel("ada@gmail.com", fetchFn, SERVICE)).resolves.toBe("Gmail");
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it("asks no service while the build sets none", async () => {
    const fetchFn = answering([{ name: "Acme Rockets", domain: "acme.test" }]);
    await expect(resolveAccountLabel("ada@acme.test", fetchFn)).resolves.toBe("Acme");
    await expect(resolveAccountLabel("ada@acme.test", fetchFn, "")).resolves.toBe("Acme");
    expect(fetchFn).not.toHaveBeenCalled();
  });
});
