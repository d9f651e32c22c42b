import { Platform } from "react-native-web";

import { isHostedByShell } from "./shell";

/**
 * A plain browser tab, not the desktop shell. Features that differ between
 * the two ask this, never the platform name (which is "web" in both).
 */
export function isPlainBrowser(): boolean {
  return Platform.OS === "web" && !isHostedByShell();
}
