export type DevicePlatform = "macos" | "ios" | "android" | "linux" | "web" | "windows";

export interface DeviceLabel {
  label: string;
  platform: DevicePlatform;
}

/** The runtime kind the page reports: "web" for this build, whatever window it runs in. */
export type RuntimeKind = "macos" | "ios" | "android" | "windows" | "web" | (string & {});

const NATIVE: Readonly<Record<string, DeviceLabel>> = {
  macos: { label: "Mac", platform: "macos" },
  ios: { label: "iPhone", platform: "ios" },
  android: { label: "Android", platform: "android" },
  windows: { label: "Windows PC", platform: "windows" },
};

// Tried top to bottom: the first word found decides.
const BROWSERS: ReadonlyArray<readonly [readonly string[], string]> = [
  [["Mac OS X", "Macintosh"], "Browser on Mac"],
  [["Windows"], "Browser on Windows"],
  [["iPad"], "Browser on iPad"],
  [["iPhone"], "Browser on iPhone"],
  [["Android"], "Browser on Android"],
  [["Linux"], "Browser on Linux"],
];

/** A name and platform for this installation as its owner would recognise it in a list of devices. */
export function detectDeviceLabel(
  runtime: RuntimeKind = "web",
  userAgent: string | undefined = globalThis.navigator?.userAgent,
): DeviceLabel {
  const native = NATIVE[runtime];
  if (native) return native;
  if (runtime !== "web") return { label: "Device", platform: "web" };
  const agent = userAgent ?? "";
  const match = BROWSERS.find(([words]) => words.some((word) => agent.includes(word)));
  return { label: match?.[1] ?? "Browser", platform: "web" };
}

export const detectLinuxLabel = (): DeviceLabel => ({ label: "Linux Desktop", platform: "linux" });
