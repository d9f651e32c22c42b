import { registerAdapterFactory } from "@corvanta/app-shell/startup/adapterFactory";
// Importing the desktop factory registers it as the platform's createAdapterFor.
import { createAdapterFor } from "@corvanta/desktop-shared/platform/createAdapterFor";

/** Start-up builds its stored accounts' adapters with the same factory as the add-account forms. */
export const registerAdapterFactoryService = (): void => registerAdapterFactory(createAdapterFor);
