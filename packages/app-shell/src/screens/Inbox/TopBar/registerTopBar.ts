import { BannerStack } from "../../../components/banners/BannerStack";
import { registerShellSlot } from "../../../shells/shellSlots";
import { AccountAvatarCorner } from "./AccountAvatarButton";
import { TopBar } from "./TopBar";

/** Installs the top bar, the banners under it and the account avatar over the panes into the inbox shell. */
export function registerTopBar(): void {
  registerShellSlot("topBar", TopBar);
  registerShellSlot("banners", BannerStack);
  registerShellSlot("panesCorner", AccountAvatarCorner);
}
