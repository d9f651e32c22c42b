import { noteRegistration } from "@corvanta/core/platform/serviceRegistry";
import { invoke } from "@corvanta/desktop-shared/platform/shell";

import { installExternalLinkOpener } from "../externalLinks";

export function registerExternalLinkOpener(): void {
  installExternalLinkOpener(window, invoke);
  noteRegistration("installExternalLinkOpener");
}
