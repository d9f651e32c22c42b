import { BannerStack } from "../../../components/banners/BannerStack";
import { registerShellSlot } from "../../../shells/shellSlots";
import { TopBar } from "./TopBar";

/** Installs the top bar and the banners under it into the inbox shell. */
export function registerTopBar(): void {
  registerShellSlot("topBar", TopBar);
  registerShellSlot("banners", BannerStack);
}
