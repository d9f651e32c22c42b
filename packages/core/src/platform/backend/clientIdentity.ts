import { buildTimeVersion } from "./backendBuildSettings";

export const DEVICE_ID_HEADER = "x-corvanta-device-id";

const KNOWN_PLATFORMS = new Set(["ios", "android", "macos", "web", "windows"]);
// The page runs on react-native-web, whose platform name is always "web", in
// the Windows shell too; the shell is told apart by the device registry.
const PAGE_RUNTIME_PLATFORM = "web";

let buildNumber: string | null = null;
let appVersion: string | null = null;

const normalise = (text: string | null | undefined): string | null => text?.trim() || null;

/** Empty text or null forgets the registered value. */
export function setClientBuildNumber(text: string | null): void {
  buildNumber = normalise(text);
}

export function setClientAppVersion(text: string | null): void {
  appVersion = normalise(text);
}

export function getClientBuildNumber(): string | null {
  return buildNumber ?? buildTimeVersion();
}

export function getClientAppVersion(): string | null {
  return appVersion ?? buildTimeVersion();
}

/** Adds the platform and build identity that every backend request carries. */
export function stampClientHeaders(headers: Record<string, string>): Record<string, string> {
  if (KNOWN_PLATFORMS.has(PAGE_RUNTIME_PLATFORM)) headers["x-corvanta-platform"] = PAGE_RUNTIME_PLATFORM;
  const build = getClientBuildNumber();
  if (build) headers["x-corvanta-build"] = build;
  const version = getClientAppVersion();
  if (version) headers["x-corvanta-version"] = version;
  return headers;
}
