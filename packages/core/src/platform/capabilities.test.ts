import { describe, expect, it } from "vitest";

import {
  formatPlatformCapabilityReport,
  getPlatformCapabilityReport,
  hasPlatformCapabilityReport,
  PLATFORM_CAPABILITY_KEYS,
  registerPlatformCapabilityReport,
  type PlatformCapabilityReport,
} from "./capabilities";

const capabilities = Object.fromEntries(
  PLATFORM_CAPABILITY_KEYS.map((key) => [key, { status: "unsupported" }]),
) as PlatformCapabilityReport["capabilities"];

describe("the capability report", () => {
  it("is unregistered until start-up registers one", () => {
    expect(hasPlatformCapabilityReport()).toBe(false);
    expect(getPlatformCapabilityReport()).toBeNull();
    expect(formatPlatformCapabilityReport()).toBe("platformCapabilities=unregistered");
  });

  it("hands out copies, so neither the registrant nor a reader can change it", () => {
    const report: PlatformCapabilityReport = {
      platform: "windows",
      shell: "desktop",
      capabilities: structuredClone(capabilities),
    };
    registerPlatformCapabilityReport(report);
    report.capabilities.keychain.status = "full";
    const copy = getPlatformCapabilityReport() as PlatformCapabilityReport;
    copy.platform = "web";
    copy.capabilities.haptics.status = "full";
    expect(getPlatformCapabilityReport()).toEqual({ platform: "windows", shell: "desktop", capabilities });
  });

  it.each([
    [
      "with notes and a capability note",
      {
        platform: "windows",
        shell: "desktop",
        notes: "desktop shell",
        capabilities: {
          keychain: { status: "partial", note: "file fallback" },
          haptics: { status: "unsupported" },
        },
      },
      'platform=windows shell=desktop notes="desktop shell" keychain=partial (file fallback) haptics=unsupported',
    ],
    [
      "without notes",
      { platform: "web", shell: "web", capabilities: { runtimeLog: { status: "intentional-gap" } } },
      "platform=web shell=web runtimeLog=intentional-gap",
    ],
  ])("is written on one line %s", (_case, report, expected) => {
    expect(formatPlatformCapabilityReport(report as PlatformCapabilityReport)).toBe(expected);
  });
});
